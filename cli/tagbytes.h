// An ID3v2 tag held as bytes, opened with TagLib to be read or changed.
// TagLib reads a tag only from a file: a stream that holds the tag alone
// serves as one.
#pragma once

#include <cstdint>
#include <string>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <vector>

#include "piecetags.h"  // TId3Version

class TTagBytes {
public:
  // Bytes may be empty: the tag then starts with no frames.
  explicit TTagBytes(const std::vector<uint8_t>& Bytes);
  TTagBytes(const TTagBytes&) = delete;
  TTagBytes& operator=(const TTagBytes&) = delete;

  TagLib::ID3v2::Tag& Tag() { return *FFile.ID3v2Tag(true); }
  std::vector<uint8_t> Render(TId3Version Version);

private:
  TagLib::ByteVector FData;
  TagLib::ByteVectorStream FStream;
  TagLib::MPEG::File FFile;
};

// The ID3v2 tag at the start of a file, rendered as ID3v2.4 (TagLib's own
// way of reading it); empty where it has none. Throws std::runtime_error
// when the file cannot be opened: a tag not read would be lost unseen.
std::vector<uint8_t> ReadId3v2Tag(const std::string& FileName);

// UTF-8 text from TagLib's.
std::string Utf8Of(const TagLib::String& Text);
