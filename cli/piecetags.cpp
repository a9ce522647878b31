#include "piecetags.h"

#include <memory>
#include <string>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include "tagbytes.h"

namespace {

TagLib::String Utf8(const std::string& Text)
{
  return TagLib::String(Text, TagLib::String::UTF8);
}

// Replaces the frames FrameId with one of Value; ID3v2.3 output turns the
// UTF-8 into UTF-16, which is all that version knows.
void SetText(TagLib::ID3v2::Tag& Tag, const char* FrameId, const std::string& Value)
{
  if (Value.empty())
    return;
  Tag.removeFrames(FrameId);
  auto Frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(FrameId, TagLib::String::UTF8);
  Frame->setText(Utf8(Value));
  Tag.addFrame(Frame.release());
}

void SetComment(TagLib::ID3v2::Tag& Tag, const std::string& Value)
{
  if (Value.empty())
    return;
  Tag.removeFrames("COMM");
  auto Frame = std::make_unique<TagLib::ID3v2::CommentsFrame>(TagLib::String::UTF8);
  Frame->setLanguage("eng");
  Frame->setText(Utf8(Value));
  Tag.addFrame(Frame.release());
}

// The playing time in milliseconds, as digits: Latin-1 serves either version.
void SetLength(TagLib::ID3v2::Tag& Tag, int64_t Milliseconds)
{
  if (Milliseconds <= 0)
    return;
  auto Frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>("TLEN", TagLib::String::Latin1);
  Frame->setText(TagLib::String(std::to_string(Milliseconds)));
  Tag.addFrame(Frame.release());
}

void SetFields(TagLib::ID3v2::Tag& Tag, const TPieceTags& Tags)
{
  // The source's playing time is not the piece's, nor are its chapters,
  // whose times are the source's.
  Tag.removeFrames("TLEN");
  Tag.removeFrames("CHAP");
  Tag.removeFrames("CTOC");
  SetLength(Tag, Tags.Milliseconds);
  SetText(Tag, "TIT2", Tags.Title);
  SetText(Tag, "TPE1", Tags.Artist);
  SetText(Tag, "TALB", Tags.Album);
  SetText(Tag, "TPE2", Tags.AlbumArtist);
  SetText(Tag, "TDRC", Tags.Date);
  SetText(Tag, "TCON", Tags.Genre);
  SetComment(Tag, Tags.Comment);
  if (Tags.Track > 0)
    SetText(Tag, "TRCK", std::to_string(Tags.Track) + "/" + std::to_string(Tags.TrackCount));
}

std::vector<uint8_t> RenderPieceTag(const std::vector<uint8_t>& SourceTag, const TPieceTags& Tags, TId3Version Version)
{
  // Every piece starts from a fresh copy of the source's tag.
  TTagBytes Tag(SourceTag);
  SetFields(Tag.Tag(), Tags);
  return Tag.Render(Version);
}

}  // namespace

TPieceTagger::TPieceTagger(const std::string& SourceName, bool CopySourceTags, TId3Version Version) : FVersion(Version)
{
  if (CopySourceTags)
    FSourceTag = ReadId3v2Tag(SourceName);
}

std::vector<uint8_t> TPieceTagger::Render(const TPieceTags& Tags) const
{
  return RenderPieceTag(FSourceTag, Tags, FVersion);
}
