#include "markedtag.h"

#include <stdexcept>

#include "chaptertag.h"
#include "tagbytes.h"

using trimbrook::TMp3Source;

namespace {

int64_t Milliseconds(int64_t Samples, int32_t SampleRate)
{
  return (Samples * 1000 + SampleRate / 2) / SampleRate;
}

// The chapters of the pieces, with the frames each starts and ends at
// placed in the marked file, whose tag is TagSize bytes long.
std::vector<TChapterMark> MarksOf(const std::vector<TPiece>& Pieces, TMp3Source& Source, int64_t TagSize)
{
  std::vector<TChapterMark> Marks;
  const int32_t Rate = Source.SampleRate();
  const int64_t Shift = TagSize - Source.TagsEnd();
  for (const auto& Piece : Pieces) {
    const auto Frames = Source.FramesHolding(Piece.Start, Piece.End);
    Marks.push_back({Milliseconds(Piece.Start, Rate), Milliseconds(Piece.End, Rate), Frames.Begin + Shift,
                     Frames.End + Shift, Piece.Title});
  }
  return Marks;
}

}  // namespace

// The offsets count from the start of the marked file, so they depend on
// the size of the tag they are in; their fields' size does not, so the
// second rendering keeps the size the first one had.
std::vector<uint8_t> MarkedTag(TMp3Source& Source, const std::vector<TPiece>& Pieces, TId3Version Version)
{
  const std::vector<uint8_t> SourceTag = ReadId3v2Tag(Source.FileName());
  std::vector<uint8_t> Tag = ChapterTag(SourceTag, MarksOf(Pieces, Source, 0), Version);
  for (int Round = 0; Round < 3; ++Round) {
    const size_t Size = Tag.size();
    Tag = ChapterTag(SourceTag, MarksOf(Pieces, Source, static_cast<int64_t>(Size)), Version);
    if (Tag.size() == Size)
      return Tag;
  }
  throw std::logic_error("The chapters' tag does not keep its size");
}
