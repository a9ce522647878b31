// A change of gain applied to frames as they are copied: each granule's
// global_gain (globalgain.h) moves by the steps its plan gives it, and a
// frame with a CRC gets it anew. As in the established tool for this:
// - a granule at 0 stays at 0 (encoders mark silence so, and some leave
//   audio data behind it that must stay unheard);
// - a value that would leave 0..255 stops at its end; such granules are
//   counted as clamped, and so is one lowered to 0 from above, since no
//   later change raises it again;
// - frames whose side information is not readable (SideInfoReadable) are
//   copied as they are, and counted.
#pragma once

#include <cstdint>
#include <span>

#include "frameheader.h"
#include "gainplan.h"
#include "mp3cut.h"

namespace trimbrook {

class TFrameGain {
public:
  explicit TFrameGain(const TGainPlan& Plan) : FPlan(Plan) {}

  // The next frame given is the source's audio frame Frame (from 0).
  void StartAt(int64_t Frame) { FFrame = Frame; }
  // Changes the frame (its bytes, header first) in place where it can, and
  // counts it either way.
  void Apply(std::span<uint8_t> Frame, const TFrameHeader& Header);
  const TGainReport& Report() const { return FReport; }

private:
  int32_t Changed(int32_t Gain, int32_t Steps);

  TGainPlan FPlan;
  int64_t FFrame = 0;
  TGainReport FReport;
};

// Adds the global_gain fields of a frame to Range, changing nothing.
void AddToGainRange(std::span<const uint8_t> Frame, const TFrameHeader& Header, TGainRange& Range);

}  // namespace trimbrook
