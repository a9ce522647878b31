// The bit reservoir of Layer III: a frame's audio data need not begin in
// the frame itself. The first field of its side information, main_data_begin,
// says how many bytes before its own main-data area its data begins, reaching
// back into the main-data areas of the frames before it. A segment that
// starts in the middle of a file therefore has to carry those bytes along.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frameheader.h"

namespace trimbrook {

// The largest main_data_begin: 9 bits in MPEG-1, 8 in MPEG-2 and 2.5.
int32_t MaxMainDataBegin(const TFrameHeader& Header);

// The main_data_begin of the frame whose bytes (header first) Frame holds;
// 0 when the frame is too short to hold its side information.
int32_t MainDataBegin(std::span<const uint8_t> Frame, const TFrameHeader& Header);

// The frame's main-data area: everything behind the header, CRC and side
// information.
std::span<const uint8_t> MainDataOf(std::span<const uint8_t> Frame, const TFrameHeader& Header);

// How many frames before a frame its reservoir bytes may lie in, at most:
// the shortest frames of the stream hold the fewest main-data bytes each.
int64_t ReservoirReachInFrames(const TFrameHeader& Header);

// Keeps the last bytes of the main-data stream of the frames fed to it: all
// that the next frame's main_data_begin can point to.
class TReservoir {
public:
  explicit TReservoir(int32_t Capacity) : FCapacity(static_cast<size_t>(Capacity)) {}
  void AddFrame(std::span<const uint8_t> Frame, const TFrameHeader& Header);
  // The last Count bytes of the stream; where fewer were seen (a broken
  // file), zeros stand in front of them.
  std::vector<uint8_t> Tail(int32_t Count) const;

private:
  size_t FCapacity;
  std::vector<uint8_t> FBytes;
};

// A silent frame that carries Reservoir as the last bytes of its main-data
// area, for the frame behind it to reach back into. It has Reference's
// stream (version, rate, channel mode), no CRC, the smallest bitrate that
// holds the bytes, and all-zero side information: main_data_begin 0 and
// every granule empty, so it decodes to silence however its main data reads.
std::vector<uint8_t> BuildReservoirFrame(const uint8_t* Reference, std::span<const uint8_t> Reservoir);

}  // namespace trimbrook
