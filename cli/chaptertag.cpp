/*
 * Rewrites an ID3v2 tag to carry a given list of chapters: the old chapter frames go, a table of
 * contents and one frame per mark come in, and the tag is rendered in the wanted version. Marks
 * are numbered from 1, and the IDs made from those numbers tie the table to its chapters.
 */
#include "chaptertag.h"

#include <algorithm>
#include <memory>
#include <taglib/chapterframe.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

#include "tagbytes.h"

namespace {

// An offset the frame has no room for is written as not known, which
// readers take as "use the time".
constexpr int64_t UnknownOffset = 0xFFFFFFFF;

unsigned OffsetField(int64_t Offset)
{
  return static_cast<unsigned>(Offset < 0 || Offset >= UnknownOffset ? UnknownOffset : Offset);
}

unsigned TimeField(int64_t Milliseconds)
{
  // A time too long for the 32-bit field stops at 0xFFFFFFFE, one below the value that stands for
  // an unknown offset; a negative one becomes 0.
  return static_cast<unsigned>(std::clamp<int64_t>(Milliseconds, 0, UnknownOffset - 1));
}

TagLib::ByteVector IdOf(const std::string& Id)
{
  return TagLib::ByteVector(Id.data(), static_cast<unsigned>(Id.size()));
}

std::unique_ptr<TagLib::ID3v2::ChapterFrame> ChapterFrame(const TChapterMark& Mark, size_t Number)
{
  TagLib::ID3v2::FrameList Embedded;
  if (!Mark.Title.empty()) {
    // The chapter frame takes ownership of its embedded frames, so nothing here deletes this one.
    auto* Title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
    Title->setText(TagLib::String(Mark.Title, TagLib::String::UTF8));
    Embedded.append(Title);
  }
  return std::make_unique<TagLib::ID3v2::ChapterFrame>(IdOf(ChapterId(Number)), TimeField(Mark.StartMs),
                                                       TimeField(Mark.EndMs), OffsetField(Mark.StartOffset),
                                                       OffsetField(Mark.EndOffset), Embedded);
}

}  // namespace

std::string ChapterId(size_t Number)
{
  return "chp" + std::to_string(Number);
}

std::vector<uint8_t> ChapterTag(const std::vector<uint8_t>& SourceTag, const std::vector<TChapterMark>& Marks,
                                TId3Version Version)
{
  TTagBytes Bytes(SourceTag);
  TagLib::ID3v2::Tag& Tag = Bytes.Tag();
  Tag.removeFrames("CHAP");
  Tag.removeFrames("CTOC");
  // The old chapter frames are gone by now; returning here avoids an empty table of contents.
  if (Marks.empty())
    return Bytes.Render(Version);
  TagLib::ByteVectorList Children;
  // Must number as the loop below does, or the table would name chapters that do not exist.
  for (size_t i = 0; i < Marks.size(); ++i)
    Children.append(IdOf(ChapterId(i + 1)));
  auto Table = std::make_unique<TagLib::ID3v2::TableOfContentsFrame>(IdOf("toc"), Children);
  Table->setIsTopLevel(true);
  Table->setIsOrdered(true);
  // The tag owns the frames added to it, hence release().
  Tag.addFrame(Table.release());
  for (size_t i = 0; i < Marks.size(); ++i)
    Tag.addFrame(ChapterFrame(Marks[i], i + 1).release());
  return Bytes.Render(Version);
}
