#include "filegain.h"

#include <algorithm>

#include "tagspan.h"

namespace trimbrook {

namespace {

// Calls Frame for every audio frame of the source and Gap for the bytes
// between them, in order, from the first audio frame to AudioEnd.
template <typename TOnFrame, typename TOnGap>
void WalkAudio(TCutSource& Source, TBlockReader& Reader, TOnFrame&& Frame, TOnGap&& Gap)
{
  const TStreamLayout& Layout = Source.Layout;
  TFrameWalker Walker(Reader, Layout.FirstAudioFrame, Layout.FirstHeader);
  int64_t Position = Layout.FirstAudioFrame;
  while (const auto Span = Walker.Next()) {
    if (Span->Offset > Position)
      Gap(Position, Span->Offset);
    const size_t Length = static_cast<size_t>(Span->Header.FrameLength);
    const auto Bytes = Reader.Peek(Span->Offset, Length);
    if (Bytes.size() != Length)
      throw Reader.Stream().EndFailure(Span->Offset);
    Frame(Bytes, Span->Header);
    Position = Span->End();
  }
  if (Reader.End() > Position)
    Gap(Position, Reader.End());
}

}  // namespace

void WriteGainedFile(TCutSource& Source, const std::vector<uint8_t>* Tag, TFrameGain& Gain, TBlockWriter& Writer)
{
  const TStreamLayout& Layout = Source.Layout;
  int64_t From = 0;
  if (Tag) {
    Writer.Write(*Tag);
    From = FirstTagEnd(Source.Stream, Layout.SourceSize);
  }
  if (Layout.FirstAudioFrame > From)
    CopyBytes(Source.Stream, From, Layout.FirstAudioFrame - From, Writer);
  // The walk stops where the audio does, before the tags behind it.
  TBlockReader Reader(Source.Stream, Layout.AudioEnd);
  Gain.StartAt(0);
  // Frames are changed in a block of their own, which goes out whole: one
  // large write per block, as a plain copy makes.
  std::vector<uint8_t> Block;
  Block.reserve(DefaultBlockSize + MaxFrameLength);
  const auto WriteIfFull = [&] {
    if (Block.size() >= DefaultBlockSize) {
      Writer.Write(Block);
      Block.clear();
    }
  };
  WalkAudio(
      Source, Reader,
      [&](std::span<const uint8_t> Bytes, const TFrameHeader& Header) {
        const size_t At = Block.size();
        Block.insert(Block.end(), Bytes.begin(), Bytes.end());
        Gain.Apply({Block.data() + At, Bytes.size()}, Header);
        WriteIfFull();
      },
      [&](int64_t GapStart, int64_t GapEnd) {
        while (GapStart < GapEnd) {
          const auto Bytes =
              Reader.Peek(GapStart, static_cast<size_t>(std::min<int64_t>(GapEnd - GapStart, DefaultBlockSize)));
          if (Bytes.empty())
            throw Reader.Stream().EndFailure(GapStart);
          Block.insert(Block.end(), Bytes.begin(), Bytes.end());
          WriteIfFull();
          GapStart += static_cast<int64_t>(Bytes.size());
        }
      });
  Writer.Write(Block);
  const int64_t Tail = std::max(Layout.AudioEnd, Layout.FirstAudioFrame);
  if (Layout.SourceSize > Tail)
    CopyBytes(Source.Stream, Tail, Layout.SourceSize - Tail, Writer);
  Writer.Flush();
}

TGainRange ReadGainRange(TCutSource& Source)
{
  TBlockReader Reader(Source.Stream, Source.Layout.AudioEnd);
  TGainRange Range;
  WalkAudio(
      Source, Reader,
      [&](std::span<const uint8_t> Bytes, const TFrameHeader& Header) { AddToGainRange(Bytes, Header, Range); },
      [](int64_t, int64_t) {});
  return Range;
}

}  // namespace trimbrook
