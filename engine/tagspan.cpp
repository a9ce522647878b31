#include "tagspan.h"

#include <algorithm>
#include <cstring>

namespace {

// The ID3v2 header: "ID3", version (2 bytes), flags, size (4 bytes of 7 bits,
// most significant first, not counting the header or a footer).
constexpr size_t Id3v2HeaderSize = 10;
constexpr size_t Id3v2FlagsField = 5;
constexpr size_t Id3v2SizeField = 6;
constexpr uint8_t Id3v2FooterFlag = 0x10;
constexpr size_t Id3v2FooterSize = 10;

int64_t SynchsafeToInt(const uint8_t* Bytes)
{
  int64_t Value = 0;
  for (int i = 0; i < 4; ++i)
    Value = (Value << 7) | (Bytes[i] & 0x7F);
  return Value;
}

} // namespace

int64_t LeadingTagsEnd(TFileStream& Stream, int64_t Size)
{
  return std::min(LeadingTagsClaim(Stream, Size), Size);
}

int64_t LeadingTagsClaim(TFileStream& Stream, int64_t Size)
{
  int64_t End = 0;
  for (;;) {
    uint8_t Header[Id3v2HeaderSize];
    Stream.Seek(End);
    if (Stream.Read(Header, sizeof Header) != sizeof Header || std::memcmp(Header, "ID3", 3) != 0)
      return End;
    const bool HasFooter = (Header[Id3v2FlagsField] & Id3v2FooterFlag) != 0;
    End += static_cast<int64_t>(Id3v2HeaderSize) + SynchsafeToInt(Header + Id3v2SizeField) +
           (HasFooter ? static_cast<int64_t>(Id3v2FooterSize) : 0);
    if (End >= Size)
      return End;
  }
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
