// The first frames from a chunk boundary on, as two decoders saw them: the
// one that decoded the chunk in front of the boundary and went on past it,
// whose state is the whole file's decoder's, and the one that began at the
// boundary after its warm-up (chunkplan.h). Where their windows agree, the
// second decoder is in the first one's state, and the chunk it decodes is
// the whole file's decoding of it.
//
// Each frame is kept as a hash of all it hands the envelope. A window holds
// at least four frames, two of them with sound: digital silence decodes to
// zeros in any state, so only sound tells two states apart.
#pragma once

#include "mpg123decoder.h"

#include <cstdint>
#include <vector>

class TCheckWindow {
public:
  // Whether the window takes more frames.
  bool Filling() const { return FState == TState::Filling; }
  void Add(const TMpg123Decoder::TFrame& Frame);
  // The audio ends here: the window holds all there is.
  void End();
  // The next chunk begins here before the window is full: it cannot tell.
  void Cap();

  // Whether two windows over the same frames show decoders in one state:
  // the same frames, enough of them to tell (or all there are).
  bool Agrees(const TCheckWindow& Other) const;

private:
  enum class TState { Filling, Full, Ended, Capped };
  static constexpr size_t MinFrames = 4;
  static constexpr int MinSounding = 2;

  std::vector<uint64_t> FHashes;
  int FSounding = 0;
  TState FState = TState::Filling;
};
