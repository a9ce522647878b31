/*
 * Carries ID3v2 tags between byte vectors and TagLib. TTagBytes parses its bytes through a stream
 * in memory, and Render gives the tag back with whatever was changed through Tag; ReadId3v2Tag
 * does the reading from a real file.
 */
#include "tagbytes.h"

#include <stdexcept>
#include <taglib/tfilestream.h>

namespace {

TagLib::ByteVector DataOf(const std::vector<uint8_t>& Bytes)
{
  return TagLib::ByteVector(reinterpret_cast<const char*>(Bytes.data()), static_cast<unsigned>(Bytes.size()));
}

std::vector<uint8_t> BytesOf(const TagLib::ByteVector& Data)
{
  return {Data.begin(), Data.end()};
}

}  // namespace

// Each member is built on the one before it, so their order in the class matters. The false skips
// the audio properties, as a tag alone has no audio.
TTagBytes::TTagBytes(const std::vector<uint8_t>& Bytes)
    : FData(DataOf(Bytes)), FStream(FData), FFile(&FStream, TagLib::ID3v2::FrameFactory::instance(), false)
{
}

std::vector<uint8_t> TTagBytes::Render(TId3Version Version)
{
  return BytesOf(Tag().render(Version == TId3Version::V23 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4));
}

std::vector<uint8_t> ReadId3v2Tag(const std::string& FileName)
{
  TagLib::FileStream Stream(FileName.c_str(), true);
  if (!Stream.isOpen())
    throw std::runtime_error("Cannot read the tags of \"" + FileName + "\"");
  TagLib::MPEG::File File(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
  if (File.isValid() && File.hasID3v2Tag())
    return BytesOf(File.ID3v2Tag()->render(TagLib::ID3v2::v4));
  return {};
}

std::string Utf8Of(const TagLib::String& Text)
{
  // The true asks for UTF-8; without it TagLib gives Latin-1.
  return Text.to8Bit(true);
}
