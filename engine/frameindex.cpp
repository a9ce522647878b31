#include "frameindex.h"

#include <algorithm>

namespace trimbrook {

void TFrameIndex::Add(int64_t Offset)
{
  if (FCount % Stride == 0)
    FKept.push_back(Offset);
  FLast = Offset;
  ++FCount;
}

void TFrameIndex::Saw(int64_t Number, int64_t Offset)
{
  if (Number == FCount && !FWholeStream)
    Add(Offset);
}

void TFrameIndex::Reach(TBlockReader& Reader, const TStreamLayout& Layout, int64_t Number)
{
  if (FWholeStream || Number < FCount)
    return;
  TFrameWalker Walker(Reader, FLast < 0 ? Layout.FirstAudioFrame : FLast, Layout.FirstHeader);
  if (FLast >= 0)
    Walker.Next();  // the last frame added
  while (FCount <= Number) {
    const auto Frame = Walker.Next();
    if (!Frame) {
      FWholeStream = true;
      return;
    }
    Add(Frame->Offset);
  }
}

TFrameIndex::TKept TFrameIndex::KeptAtOrBefore(int64_t Frame) const
{
  const int64_t Slot = std::clamp<int64_t>(Frame / Stride, 0, static_cast<int64_t>(FKept.size()) - 1);
  return {Slot * Stride, FKept[static_cast<size_t>(Slot)]};
}

TFrameIndex IndexFrames(TBlockReader& Reader, const TStreamLayout& Layout)
{
  TFrameIndex Index;
  Index.Reach(Reader, Layout, INT64_MAX - 1);
  return Index;
}

namespace {

std::optional<TFrameWalker> WalkOn(TFrameWalker Walker, int64_t Frames)
{
  for (int64_t Skipped = 0; Skipped < Frames; ++Skipped)
    if (!Walker.Next())
      return std::nullopt;
  return Walker;
}

// A CBR frame far into the file is found without walking to it: its offset
// at the exact mean frame length is within a frame of the real one, and the
// first confirmed frame from half a frame before that is it. The estimate
// counts from the second audio frame, since the first may be a reservoir
// frame of another length.
std::optional<TFrameWalker> CbrWalkerAt(TBlockReader& Reader, const TStreamLayout& Layout, int64_t Number)
{
  const double MeanLength =
      static_cast<double>(Layout.AudioHeader.Bitrate) / 8.0 * Layout.FirstHeader.SecondsPerFrame();
  const double Estimate =
      static_cast<double>(Layout.SecondAudioFrame) + (static_cast<double>(Number) - 1.5) * MeanLength;
  const auto Found =
      FindFrame(Reader, std::max(Layout.FirstAudioFrame, static_cast<int64_t>(Estimate)), &Layout.FirstHeader);
  if (!Found)
    return std::nullopt;
  return TFrameWalker(Reader, Found->Offset, Layout.FirstHeader);
}

}  // namespace

std::optional<TFrameWalker> WalkerAtFrame(TBlockReader& Reader, const TStreamLayout& Layout, TFrameIndex* Frames,
                                          int64_t Number)
{
  if (Number >= Layout.FrameCount && Layout.IsVBR)
    return std::nullopt;
  if (!Layout.IsVBR && Number > 0)
    return CbrWalkerAt(Reader, Layout, Number);
  if (!Frames)
    return WalkOn(TFrameWalker(Reader, Layout.FirstAudioFrame, Layout.FirstHeader), Number);
  Frames->Reach(Reader, Layout, Number);
  if (Frames->Count() == 0)
    return std::nullopt;
  const auto Kept = Frames->KeptAtOrBefore(Number);
  auto Walker = WalkOn(TFrameWalker(Reader, Kept.Offset, Layout.FirstHeader), Number - Kept.Number);
  if (Walker)
    Walker->Tell(*Frames, Number);
  return Walker;
}

}  // namespace trimbrook
