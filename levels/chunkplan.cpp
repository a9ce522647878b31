// TChunkPlanner: chunk starts at every FramesPerChunk frames, each with the
// warm-up that brings its decoder into the whole file's decoder's state.
#include "chunkplan.h"

#include <algorithm>

namespace {

// Samples in the ring of libmpg123's synthesis filter: 16 blocks of 32.
constexpr int32_t SynthesisRing = 512;

// How far back a layer III frame's main data may begin: 1152 samples per
// frame for MPEG-1, 576 for MPEG-2 and 2.5. (Layers I and II keep no
// reservoir: their frames have no side information here.)
int32_t ReservoirBytes(int32_t SamplesPerFrame)
{
  return SamplesPerFrame == 576 ? 255 : 511;
}

}  // namespace

TChunkPlanner::TSeen TChunkPlanner::Seen(const TMpg123Decoder::TFrame& Frame)
{
  return {Frame.Offset,        Frame.Length,        Frame.SamplesPerFrame,
          Frame.SideInfoStart, Frame.SideInfoBytes, Frame.MainDataBegin};
}

std::optional<TChunkStart> TChunkPlanner::Add(const TMpg123Decoder::TFrame& Frame, int32_t DecoderRate)
{
  if (!FOpen)
    return std::nullopt;
  // A frame found behind bytes of no frame, or behind frames of another
  // kind (which the decoder counts and passes over): damage.
  if (FCount > 0 && (Frame.SkippedBytes > 0 || Frame.Number != FLastNumber + 1)) {
    FOpen = false;
    return std::nullopt;
  }
  if (FCount == 0)
    FLastStart = Frame.Number;
  std::optional<TChunkStart> Start;
  if (Frame.Number - FLastStart >= FFramesPerChunk && (Start = StartAt(Frame)))
    FLastStart = Frame.Number;

  FSeen[FCount % Kept] = Seen(Frame);
  ++FCount;
  FLastNumber = Frame.Number;
  FBlockPhase = (FBlockPhase + Frame.SamplesPerFrame) % SynthesisRing;
  if (FSampleRate == 0)
    FSampleRate = DecoderRate;
  FBitrates.Add(Frame.Bitrate);
  return Start;
}

// How a chunk that begins at Frame warms up: the shortest warm-up that
// brings the synthesis ring to its place and gives the chunk's first frame
// and the two before it (whose output and overlap the first one's samples
// take in) all their main data. None where the frames walked cannot give
// one (the next frame is tried then).
std::optional<TChunkStart> TChunkPlanner::StartAt(const TMpg123Decoder::TFrame& Frame) const
{
  const int32_t Samples = Frame.SamplesPerFrame;
  const int64_t Longest = std::min({FCount, static_cast<int64_t>(Kept), Frame.Number - 1});
  for (int64_t Frames = 3; Frames <= Longest; ++Frames) {
    if (Back(static_cast<size_t>(Frames)).SamplesPerFrame != Samples)
      return std::nullopt;  // the stream's kind changed: no warm-up reaches over it
    if (((Frames * Samples - FBlockPhase) % SynthesisRing + SynthesisRing) % SynthesisRing != 0)
      continue;
    if (auto Patches = Warmup(Seen(Frame), Frames))
      return TChunkStart{Frame.Number,        Frames,      Back(static_cast<size_t>(Frames)).Offset,
                         std::move(*Patches), FSampleRate, FBitrates};
  }
  return std::nullopt;
}

// Follows the bit reservoir as libmpg123 counts it (the main data the
// frames read so far hold, up to its size) through a warm-up of Frames
// frames in front of First, the chunk's first frame: none when one of the
// last three frames would find its main data incomplete, else the patches
// that make the frames before them silence frames that begin their main
// data in what the warm-up has read.
std::optional<std::vector<TMpg123Decoder::TPatch>> TChunkPlanner::Warmup(const TSeen& First, int64_t Frames) const
{
  std::vector<TMpg123Decoder::TPatch> Patches;
  int32_t Reservoir = 0;
  for (int64_t Distance = Frames; Distance >= 0; --Distance) {
    const TSeen& Frame = Distance == 0 ? First : Back(static_cast<size_t>(Distance));
    if (Frame.SideInfoBytes == 0)
      continue;
    if (Frame.MainDataBegin > Reservoir) {
      if (Distance <= 2)
        return std::nullopt;
      TMpg123Decoder::TPatch Silence{Frame.Offset + Frame.SideInfoStart,
                                     std::vector<unsigned char>(static_cast<size_t>(Frame.SideInfoBytes), 0)};
      // main_data_begin: 9 bits for MPEG-1, 8 for MPEG-2 and 2.5.
      if (Frame.SamplesPerFrame == 1152) {
        Silence.Bytes[0] = static_cast<unsigned char>(Reservoir >> 1);
        Silence.Bytes[1] = static_cast<unsigned char>((Reservoir & 1) << 7);
      } else {
        Silence.Bytes[0] = static_cast<unsigned char>(Reservoir);
      }
      Patches.push_back(std::move(Silence));
    }
    Reservoir = std::min(ReservoirBytes(Frame.SamplesPerFrame),
                         Reservoir + Frame.Length - Frame.SideInfoStart - Frame.SideInfoBytes);
  }
  return Patches;
}
