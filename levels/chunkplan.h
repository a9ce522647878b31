// Where the chunks of a file's parallel decoding begin (chunkeddecoding.cpp),
// found by a walk over its frames that decodes nothing
// (TMpg123Decoder::SkipFrame), and how each chunk's decoder gets into the
// very state that a decoder of the whole file has at the chunk's first
// frame, so that from there on both give the same samples to the last bit.
//
// That state is the bit reservoir, the filters' memory and where in its ring
// the synthesis filter stands. The first two fill again within a few
// frames: a layer III frame's main data begins up to 511 bytes (MPEG-1; 255
// for MPEG-2 and 2.5) into the frames in front of it, the overlap of its
// transform reaches back one frame, and the synthesis filter keeps the last
// 16 blocks of 32 samples. The ring does not: libmpg123 writes each block
// into the slot after the last one's and sums the slots in their own order,
// so a decoder that started at another slot rounds its sums otherwise ever
// after. A chunk's warm-up (the frames libmpg123 decodes in front of the
// chunk without handing them out) therefore holds as many blocks, modulo 16
// (modulo 512 samples), as the whole file's decoder has synthesised in
// front of the chunk: every frame it has handed out.
//
// That count holds only if every frame of the warm-up is synthesised.
// The warm-up's first frames find their main data in front of the warm-up,
// which its decoder has not read: libmpg123 decodes such a frame as
// silence, with side information it clears, but for MPEG-2 only in part,
// and what is left may fail to decode (and is then not synthesised) or not,
// as the bits fall. So the chunk's decoder reads those frames as silence
// frames it can always decode: side information of zeros, the main data
// beginning in what the warm-up has read so far (TMpg123Decoder::TPatch).
//
// Damage breaks the count too (the false frames in it decode to blocks or
// to none, as their bytes happen to fall), so no chunk begins behind
// damage: the chunk that holds it goes on to the end of the file.
#pragma once

#include "envelopebuilder.h"
#include "mpg123decoder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How a chunk begins: what its decoder is told, and the state in front of it
// that the frames before it leave (but for the sample count, which its
// decoder knows: libmpg123's count of the samples before the frame).
struct TChunkStart {
  int64_t Frame = 0;         // libmpg123's number of the chunk's first frame
  int64_t WarmupFrames = 0;  // decoded in front of it (TMpg123Decoder::SeekToFrame)
  int64_t WarmupOffset = 0;  // where the first of those begins
  // The warm-up's frames whose main data begins in front of it, as silence.
  std::vector<TMpg123Decoder::TPatch> Patches;
  int32_t SampleRate = 0;
  TBitrateWatch Bitrates;
};

class TChunkPlanner {
public:
  // Chunks of about FramesPerChunk frames each.
  explicit TChunkPlanner(int64_t FramesPerChunk) : FFramesPerChunk(FramesPerChunk) {}

  // Takes the walk's next frame (DecoderRate: the walking decoder's sampling
  // rate); returns how a chunk that begins at it begins, when one does. The
  // first chunk begins at the first frame and is not returned.
  std::optional<TChunkStart> Add(const TMpg123Decoder::TFrame& Frame, int32_t DecoderRate);
  // Whether chunks may still begin: there has been no damage.
  bool Open() const { return FOpen; }

private:
  std::optional<TChunkStart> StartAt(const TMpg123Decoder::TFrame& Frame) const;

  struct TSeen {
    int64_t Offset = 0;
    int32_t Length = 0;
    int32_t SamplesPerFrame = 0;
    int32_t SideInfoStart = 0;
    int32_t SideInfoBytes = 0;
    int32_t MainDataBegin = 0;
  };
  static TSeen Seen(const TMpg123Decoder::TFrame& Frame);
  std::optional<std::vector<TMpg123Decoder::TPatch>> Warmup(const TSeen& First, int64_t Frames) const;
  // The frames just walked, enough for the longest warm-up.
  static constexpr size_t Kept = 256;
  const TSeen& Back(size_t Distance) const { return FSeen[(FCount - Distance) % Kept]; }

  int64_t FFramesPerChunk;
  bool FOpen = true;
  std::array<TSeen, Kept> FSeen{};
  int64_t FCount = 0;       // frames walked
  int64_t FLastNumber = 0;  // of the last frame walked
  int64_t FLastStart = 0;   // first frame of the last chunk
  int32_t FBlockPhase = 0;  // samples synthesised in front of the next frame, modulo 512
  int32_t FSampleRate = 0;
  TBitrateWatch FBitrates;
};
