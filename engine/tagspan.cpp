#include "tagspan.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "apetag.h"

namespace trimbrook {

namespace {

// The ID3v2 header: "ID3", version (2 bytes), flags, size (4 bytes of 7 bits,
// most significant first, not counting the header or a footer).
constexpr size_t Id3v2HeaderSize = 10;
constexpr size_t Id3v2FlagsField = 5;
constexpr size_t Id3v2SizeField = 6;
constexpr uint8_t Id3v2FooterFlag = 0x10;
constexpr size_t Id3v2FooterSize = 10;

// A Lyrics3v2 block: "LYRICSBEGIN", its fields, then the block's size so far
// in six decimal digits and "LYRICS200".
constexpr char LyricsBegin[] = "LYRICSBEGIN";
constexpr char LyricsEnd[] = "LYRICS200";
constexpr int64_t LyricsSizeDigits = 6;
constexpr int64_t LyricsTrailerSize = LyricsSizeDigits + sizeof LyricsEnd - 1;

// A file holds one or two of these; more in a row are no tags anyone wrote.
constexpr int MaxTrailingTags = 8;

int64_t SynchsafeToInt(const uint8_t* Bytes)
{
  int64_t Value = 0;
  for (int i = 0; i < 4; ++i)
    Value = (Value << 7) | (Bytes[i] & 0x7F);
  return Value;
}

std::optional<int64_t> Lyrics3v2Start(TFileStream& Stream, int64_t Floor, int64_t End)
{
  if (End - Floor < LyricsTrailerSize + static_cast<int64_t>(sizeof LyricsBegin - 1))
    return std::nullopt;
  char Trailer[LyricsTrailerSize];
  Stream.Seek(End - LyricsTrailerSize);
  Stream.ReadExact(Trailer, sizeof Trailer);
  if (std::memcmp(Trailer + LyricsSizeDigits, LyricsEnd, sizeof LyricsEnd - 1) != 0)
    return std::nullopt;
  int64_t Size = 0;
  for (int64_t i = 0; i < LyricsSizeDigits; ++i) {
    if (Trailer[i] < '0' || Trailer[i] > '9')
      return std::nullopt;
    Size = Size * 10 + (Trailer[i] - '0');
  }
  const int64_t Start = End - LyricsTrailerSize - Size;
  if (Size < static_cast<int64_t>(sizeof LyricsBegin - 1) || Start < Floor)
    return std::nullopt;
  char Begin[sizeof LyricsBegin - 1];
  Stream.Seek(Start);
  Stream.ReadExact(Begin, sizeof Begin);
  if (std::memcmp(Begin, LyricsBegin, sizeof Begin) != 0)
    return std::nullopt;
  return Start;
}

}  // namespace

int64_t LeadingTagsEnd(TFileStream& Stream, int64_t Size)
{
  return std::min(LeadingTagsClaim(Stream, Size), Size);
}

namespace {

// Where the ID3v2 tag at Offset ends, as its header says; none where no tag begins there.
std::optional<int64_t> TagEndAt(TFileStream& Stream, int64_t Offset)
{
  uint8_t Header[Id3v2HeaderSize];
  Stream.Seek(Offset);
  if (Stream.Read(Header, sizeof Header) != sizeof Header || std::memcmp(Header, "ID3", 3) != 0)
    return std::nullopt;
  const bool HasFooter = (Header[Id3v2FlagsField] & Id3v2FooterFlag) != 0;
  return Offset + static_cast<int64_t>(Id3v2HeaderSize) + SynchsafeToInt(Header + Id3v2SizeField) +
         (HasFooter ? static_cast<int64_t>(Id3v2FooterSize) : 0);
}

}  // namespace

int64_t LeadingTagsClaim(TFileStream& Stream, int64_t Size)
{
  int64_t End = 0;
  while (const auto Next = TagEndAt(Stream, End)) {
    End = *Next;
    if (End >= Size)
      return End;
  }
  return End;
}

int64_t FirstTagEnd(TFileStream& Stream, int64_t Size)
{
  return std::min(TagEndAt(Stream, 0).value_or(0), Size);
}

bool EndsWithId3v1Tag(TFileStream& Stream, int64_t Size)
{
  if (Size < Id3v1TagSize)
    return false;
  char Marker[3];
  Stream.Seek(Size - Id3v1TagSize);
  Stream.ReadExact(Marker, sizeof Marker);
  return std::memcmp(Marker, "TAG", sizeof Marker) == 0;
}

int64_t TrailingTagsStart(TFileStream& Stream, int64_t Floor, int64_t End)
{
  for (int Tag = 0; Tag < MaxTrailingTags; ++Tag) {
    auto Start = ApeTagStart(Stream, Floor, End);
    if (!Start)
      Start = Lyrics3v2Start(Stream, Floor, End);
    if (!Start)
      break;
    End = *Start;
  }
  return End;
}

}  // namespace trimbrook
