#include "piecetags.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>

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
  // The source's playing time is not the piece's.
  Tag.removeFrames("TLEN");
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

std::vector<uint8_t> Bytes(const TagLib::ByteVector& Data)
{
  return {Data.begin(), Data.end()};
}

// Where the source cannot be opened, a split would lose its tags unseen.
std::vector<uint8_t> ReadSourceTag(const std::string& SourceName)
{
  TagLib::FileStream Stream(SourceName.c_str(), true);
  if (!Stream.isOpen())
    throw std::runtime_error("Cannot read the tags of \"" + SourceName + "\"");
  TagLib::MPEG::File Source(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
  if (Source.isValid() && Source.hasID3v2Tag())
    return Bytes(Source.ID3v2Tag()->render(TagLib::ID3v2::v4));
  return {};
}

std::vector<uint8_t> RenderPieceTag(const std::vector<uint8_t>& SourceTag, const TPieceTags& Tags, TId3Version Version)
{
  const auto Id3Version = Version == TId3Version::V23 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
  if (SourceTag.empty()) {
    TagLib::ID3v2::Tag Tag;
    SetFields(Tag, Tags);
    return Bytes(Tag.render(Id3Version));
  }
  // TagLib reads an ID3v2 tag only from a file: a stream holding the tag
  // alone serves as one, so every piece starts from a fresh copy.
  TagLib::ByteVector Data(reinterpret_cast<const char*>(SourceTag.data()), static_cast<unsigned>(SourceTag.size()));
  TagLib::ByteVectorStream Stream(Data);
  TagLib::MPEG::File Copy(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
  TagLib::ID3v2::Tag& Tag = *Copy.ID3v2Tag(true);
  SetFields(Tag, Tags);
  return Bytes(Tag.render(Id3Version));
}

}  // namespace

TPieceTagger::TPieceTagger(const std::string& SourceName, bool CopySourceTags, TId3Version Version) : FVersion(Version)
{
  if (CopySourceTags)
    FSourceTag = ReadSourceTag(SourceName);
}

std::vector<uint8_t> TPieceTagger::Render(const TPieceTags& Tags) const
{
  return RenderPieceTag(FSourceTag, Tags, FVersion);
}
