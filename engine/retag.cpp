/*
 * Puts a new tag before a source's remaining bytes, and finds where a run of frames lies by
 * locating its two ends.
 */
#include "retag.h"

#include <algorithm>

#include "blockio.h"

namespace trimbrook {

int64_t WriteWithTag(TFileStream& Source, const TStreamLayout& Layout, std::span<const uint8_t> Tag,
                     TFileStream& Target)
{
  TBlockWriter Writer(Target);
  Writer.Write(Tag);
  CopyBytes(Source, Layout.TagsEnd, Layout.SourceSize - Layout.TagsEnd, Writer);
  // Bytes still buffered must reach Target before the caller uses it.
  Writer.Flush();
  return Writer.Position();
}

namespace {

// The frame Number, or none where the stream does not reach it.
std::optional<TFrameSpan> FrameAt(TBlockReader& Reader, const TStreamLayout& Layout, TFrameIndex* Frames,
                                  int64_t Number)
{
  auto Walker = WalkerAtFrame(Reader, Layout, Frames, Number);
  if (!Walker)
    return std::nullopt;
  // The walker stands before frame Number, so Next gives that frame.
  return Walker->Next();
}

}  // namespace

TFrameBytes FrameBytes(TFileStream& Source, const TStreamLayout& Layout, TFrameIndex* Frames, int64_t First,
                       int64_t Last)
{
  Last = std::min(Last, Layout.FrameCount - 1);
  // With Last clamped already, a range past the end shrinks to the last frame: of 100 frames, 150
  // to 200 becomes 99 to 99.
  First = std::min(First, Last);
  TBlockReader Reader(Source, Layout.AudioEnd);
  const auto Begin = FrameAt(Reader, Layout, Frames, First);
  const auto End = FrameAt(Reader, Layout, Frames, Last);
  return {Begin ? Begin->Offset : Layout.AudioEnd, End ? End->End() : Layout.AudioEnd};
}

}  // namespace trimbrook
