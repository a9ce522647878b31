// Copying a run of whole frames from the source to the target, block-wise,
// noting what the segment's header frame must say about it.
#pragma once

#include <cstdint>
#include <span>

#include "blockio.h"
#include "framegain.h"
#include "framesync.h"
#include "xingheader.h"

namespace trimbrook {

struct TCopiedFrames {
  int64_t FirstOffset = -1;        // of the first copied frame, in the source
  int64_t Bytes = 0;               // copied
  bool EndsWithLastFrame = false;  // no frame of the source follows
  TTocBuilder Toc;                 // where each copied frame begins
  uint16_t MusicCrc = 0;           // LameTagCrc of the bytes written, taken as they go out
  int64_t Count() const { return Toc.FrameCount(); }
};

// Copies up to Count frames from Walker (whose frames Reader holds) to
// Writer; fewer where the audio ends first. With a Gain, each frame goes
// out changed by it (Gain->StartAt set to the first frame's number).
TCopiedFrames CopyFrames(TFrameWalker& Walker, TBlockReader& Reader, int64_t Count, TBlockWriter& Writer,
                         TFrameGain* Gain = nullptr);
// The same, adding to what Copied already holds.
void CopyMoreFrames(TFrameWalker& Walker, TBlockReader& Reader, int64_t Count, TBlockWriter& Writer,
                    TCopiedFrames& Copied, TFrameGain* Gain = nullptr);
// Writes a frame the segment writer made itself, counted like a copied one.
void WriteBuiltFrame(std::span<const uint8_t> Frame, TBlockWriter& Writer, TCopiedFrames& Copied);

// What a header frame of HeaderFrameBytes says of the Copied frames behind
// it: frame and byte counts, table of contents and music CRC. Delay and
// padding are left for the caller.
TXingUpdate HeaderFrameCounts(const TCopiedFrames& Copied, int64_t HeaderFrameBytes);

}  // namespace trimbrook
