// Where the audio frames of a stream begin. A VBR stream is walked once, as
// far as a cut needs, and every 16th frame's position kept; any frame is then
// a short walk from one. The walkers that cuts get from WalkerAtFrame tell
// the index of the frames they copy, so the frames of pieces cut in order
// are walked once in all. A CBR stream needs none: a frame's position follows from its
// number.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "blockio.h"
#include "framesync.h"
#include "streamlayout.h"

namespace trimbrook {

class TFrameIndex : public TFrameObserver {
public:
  static constexpr int64_t Stride = 16;

  // Call for every audio frame, in order.
  void Add(int64_t Offset);
  // A frame a walker found: kept where it is the next one not known yet.
  void Saw(int64_t Number, int64_t Offset) override;
  // Walks on from the last frame added until frame Number is known or the
  // stream ends.
  void Reach(TBlockReader& Reader, const TStreamLayout& Layout, int64_t Number);
  int64_t Count() const { return FCount; }
  // The kept frame at or before Frame: its number and where it begins.
  struct TKept {
    int64_t Number = 0;
    int64_t Offset = 0;
  };
  TKept KeptAtOrBefore(int64_t Frame) const;

private:
  std::vector<int64_t> FKept;  // offsets of frames 0, Stride, 2 x Stride, ...
  int64_t FCount = 0;
  int64_t FLast = -1;         // offset of the last frame added
  bool FWholeStream = false;  // the walk reached the end
};

// Walks all audio frames of the stream that Layout describes.
TFrameIndex IndexFrames(TBlockReader& Reader, const TStreamLayout& Layout);

// A walker whose next frame is audio frame Number (0: the first behind the
// header frame); none when the stream has fewer frames. Frames is needed for
// a VBR stream, and learns the frames walked to get there.
std::optional<TFrameWalker> WalkerAtFrame(TBlockReader& Reader, const TStreamLayout& Layout, TFrameIndex* Frames,
                                          int64_t Number);

}  // namespace trimbrook
