#include "framecopy.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "lamecrc.h"

namespace trimbrook {

namespace {

// Source bytes [Start, End): frames that follow one another without a gap.
// Written in one piece straight from the reader's block, they cost one
// system call and no copy in between.
struct TFrameRun {
  int64_t Start = 0;
  int64_t End = 0;
};

void WriteRun(TBlockReader& Reader, TFrameRun& Run, TBlockWriter& Writer, TCopiedFrames& Copied)
{
  // Normally the reader still holds the whole run; after a resynchronisation
  // it may have moved on, and Peek reads the run again.
  while (Run.Start < Run.End) {
    const auto Bytes = Reader.Peek(Run.Start, static_cast<size_t>(Run.End - Run.Start));
    if (Bytes.empty())
      throw Reader.Stream().EndFailure(Run.Start);
    Copied.MusicCrc = LameTagCrc(Bytes, Copied.MusicCrc);
    Writer.Write(Bytes);
    Run.Start += static_cast<int64_t>(Bytes.size());
  }
}

// Frames with a gain go out one by one, each changed in a copy of its own
// (the writer gathers them into large writes).
void CopyGainedFrames(TFrameWalker& Walker, TBlockReader& Reader, int64_t Count, TBlockWriter& Writer,
                      TCopiedFrames& Copied, TFrameGain& Gain)
{
  std::array<uint8_t, MaxFrameLength> Frame;
  for (int64_t Done = 0; Done < Count; ++Done) {
    const auto Span = Walker.Next();
    if (!Span) {
      Copied.EndsWithLastFrame = true;
      return;
    }
    const size_t Length = static_cast<size_t>(Span->Header.FrameLength);
    const auto Bytes = Reader.Peek(Span->Offset, Length);
    if (Bytes.size() != Length)
      throw Reader.Stream().EndFailure(Span->Offset);
    std::copy(Bytes.begin(), Bytes.end(), Frame.begin());
    Gain.Apply({Frame.data(), Length}, Span->Header);
    if (Copied.FirstOffset < 0)
      Copied.FirstOffset = Span->Offset;
    WriteBuiltFrame({Frame.data(), Length}, Writer, Copied);
  }
  Copied.EndsWithLastFrame = !Walker.Next();
}

}  // namespace

TCopiedFrames CopyFrames(TFrameWalker& Walker, TBlockReader& Reader, int64_t Count, TBlockWriter& Writer,
                         TFrameGain* Gain)
{
  TCopiedFrames Copied;
  CopyMoreFrames(Walker, Reader, Count, Writer, Copied, Gain);
  return Copied;
}

void CopyMoreFrames(TFrameWalker& Walker, TBlockReader& Reader, int64_t Count, TBlockWriter& Writer,
                    TCopiedFrames& Copied, TFrameGain* Gain)
{
  if (Gain)
    return CopyGainedFrames(Walker, Reader, Count, Writer, Copied, *Gain);
  TFrameRun Run;
  for (int64_t Done = 0; Done < Count; ++Done) {
    // The run goes out before the reader reads its next block over it.
    if (!Walker.NextIsHeld())
      WriteRun(Reader, Run, Writer, Copied);
    const auto Frame = Walker.Next();
    if (!Frame) {
      // A segment that runs past the end ends with the last whole frame.
      WriteRun(Reader, Run, Writer, Copied);
      Copied.EndsWithLastFrame = true;
      return;
    }
    if (Frame->Offset != Run.End) {
      WriteRun(Reader, Run, Writer, Copied);
      Run = {Frame->Offset, Frame->Offset};
    }
    if (Copied.FirstOffset < 0)
      Copied.FirstOffset = Frame->Offset;
    Copied.Toc.AddFrame(Copied.Bytes);
    Run.End = Frame->End();
    Copied.Bytes += Frame->Header.FrameLength;
  }
  WriteRun(Reader, Run, Writer, Copied);
  Copied.EndsWithLastFrame = !Walker.Next();
}

void WriteBuiltFrame(std::span<const uint8_t> Frame, TBlockWriter& Writer, TCopiedFrames& Copied)
{
  Copied.Toc.AddFrame(Copied.Bytes);
  Writer.Write(Frame);
  Copied.MusicCrc = LameTagCrc(Frame, Copied.MusicCrc);
  Copied.Bytes += static_cast<int64_t>(Frame.size());
}

TXingUpdate HeaderFrameCounts(const TCopiedFrames& Copied, int64_t HeaderFrameBytes)
{
  const int64_t ByteCount = HeaderFrameBytes + Copied.Bytes;
  TXingUpdate Update;
  // The fields have 32 bits; a larger segment says as much as it can.
  Update.FrameCount = static_cast<uint32_t>(std::min<int64_t>(Copied.Count(), UINT32_MAX));
  Update.ByteCount = static_cast<uint32_t>(std::min<int64_t>(ByteCount, UINT32_MAX));
  Update.Toc = Copied.Toc.Build(ByteCount);
  Update.MusicCrc = Copied.MusicCrc;
  return Update;
}

}  // namespace trimbrook
