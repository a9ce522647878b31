#include "id3v2length.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "bigendian.h"

namespace trimbrook {

namespace {

// The tag header, and the 2.4 footer that repeats it: "ID3" (or "3DI"),
// version and revision, flags, and the size of what lies between header and
// footer in four sync-safe bytes (7 bits each).
constexpr size_t TagHeaderSize = 10;
constexpr size_t TagSizeField = 6;
constexpr uint8_t UnsyncFlag = 0x80;
constexpr uint8_t ExtendedHeaderFlag = 0x40;  // 2.3 and 2.4; in 2.2 the tag is compressed
constexpr uint8_t FooterFlag = 0x10;          // 2.4
constexpr uint32_t SyncSafeLimit = 1u << 28;

// The flags each version knows; a tag with any other is none to edit.
constexpr uint8_t KnownTagFlags[] = {0x80, 0xE0, 0xF0};  // 2.2, 2.3, 2.4

struct TTagHeader {
  int Version = 0;
  uint8_t Flags = 0;
  size_t BodySize = 0;  // between header and footer
  size_t Size = 0;      // header, body and footer

  bool HasFooter() const { return (Flags & FooterFlag) != 0; }
  // Unsynchronised as a whole, frame headers too: 2.2 and 2.3. A 2.4 tag
  // with the flag has each frame's data unsynchronised instead.
  bool WhollyUnsynchronised() const { return Version < 4 && (Flags & UnsyncFlag) != 0; }
};

std::optional<uint32_t> ReadSyncSafe(const uint8_t* Bytes)
{
  uint32_t Value = 0;
  for (int i = 0; i < 4; ++i) {
    if (Bytes[i] & 0x80)
      return std::nullopt;
    Value = (Value << 7) | Bytes[i];
  }
  return Value;
}

void WriteSyncSafe(uint8_t* Bytes, uint32_t Value)
{
  for (int i = 3; i >= 0; --i) {
    Bytes[i] = static_cast<uint8_t>(Value & 0x7F);
    Value >>= 7;
  }
}

// The tag at the start of Bytes, when its header reads and it lies within
// them. Its size counts a footer wherever the flag is set, as the
// analysis does (tagspan.cpp).
std::optional<TTagHeader> TagHeaderAt(std::span<const uint8_t> Bytes)
{
  if (Bytes.size() < TagHeaderSize || std::memcmp(Bytes.data(), "ID3", 3) != 0)
    return std::nullopt;
  const auto BodySize = ReadSyncSafe(Bytes.data() + TagSizeField);
  if (!BodySize)
    return std::nullopt;
  TTagHeader Header{Bytes[3], Bytes[5], *BodySize, 0};
  Header.Size = TagHeaderSize + Header.BodySize + (Header.HasFooter() ? TagHeaderSize : 0);
  if (Header.Size > Bytes.size())
    return std::nullopt;
  return Header;
}

bool Editable(const TTagHeader& Header)
{
  return Header.Version >= 2 && Header.Version <= 4 && (Header.Flags & ~KnownTagFlags[Header.Version - 2]) == 0 &&
         (Header.Version != 2 || (Header.Flags & ExtendedHeaderFlag) == 0);
}

// The body as its frames are counted: in a wholly unsynchronised tag, with
// the zero byte taken out that follows each 0xFF there. Removed holds the
// positions, in Bytes, of the 0xFF bytes that lost one.
struct TBody {
  std::vector<uint8_t> Bytes;
  std::vector<size_t> Removed;

  // Where byte Position of Bytes (or their end) lies in the raw body.
  size_t RawOffset(size_t Position) const
  {
    return Position + static_cast<size_t>(std::lower_bound(Removed.begin(), Removed.end(), Position) - Removed.begin());
  }
};

TBody ReadBody(std::span<const uint8_t> Raw, bool Resynchronise)
{
  TBody Body;
  Body.Bytes.reserve(Raw.size());
  for (size_t i = 0; i < Raw.size(); ++i) {
    Body.Bytes.push_back(Raw[i]);
    if (Resynchronise && Raw[i] == 0xFF && i + 1 < Raw.size() && Raw[i + 1] == 0x00) {
      Body.Removed.push_back(Body.Bytes.size() - 1);
      ++i;
    }
  }
  return Body;
}

// Where the frames begin: behind the extended header, if any. None when it
// does not fit, or carries a CRC over the frames (which an edit would break).
std::optional<size_t> FramesStart(const std::vector<uint8_t>& Body, const TTagHeader& Header)
{
  if (Header.Version == 2 || (Header.Flags & ExtendedHeaderFlag) == 0)
    return 0;
  if (Body.size() < 6)
    return std::nullopt;
  if (Header.Version == 3) {
    // Size (not counting its own 4 bytes), 2 bytes of flags (0x8000: CRC), ...
    const size_t Size = size_t{4} + ReadBigEndian32(Body.data());
    if (Size < 10 || Size > Body.size() || (Body[4] & 0x80) != 0)
      return std::nullopt;
    return Size;
  }
  // Sync-safe size (counting itself), 1 byte of flag bytes, the flags (0x20: CRC), ...
  const auto Size = ReadSyncSafe(Body.data());
  if (!Size || *Size < 6 || *Size > Body.size() || (Body[5] & 0x20) != 0)
    return std::nullopt;
  return *Size;
}

// A frame: its ID (3 letters or digits in 2.2, else 4), its data's size (3
// bytes in 2.2, 4 in 2.3, 4 sync-safe in 2.4) and, from 2.3 on, two bytes
// of flags: status, then format.
struct TFrameFormat {
  size_t IdSize, HeaderSize;
  const char* LengthId;
  uint8_t KnownStatus;        // the status flags the version knows
  uint8_t DropOnAudioChange;  // among them
};

TFrameFormat FrameFormatOf(int Version)
{
  if (Version == 2)
    return {3, 6, "TLE", 0, 0};
  if (Version == 3)
    return {4, 10, "TLEN", 0xE0, 0x40};
  return {4, 10, "TLEN", 0x70, 0x20};
}

std::optional<size_t> FrameDataSize(const uint8_t* Header, int Version)
{
  if (Version == 2)
    return (size_t{Header[3]} << 16) | (size_t{Header[4]} << 8) | Header[5];
  if (Version == 3)
    return ReadBigEndian32(Header + 4);
  return ReadSyncSafe(Header + 4);
}

bool IsFrameId(const uint8_t* Id, size_t Size)
{
  return std::all_of(Id, Id + Size, [](uint8_t C) { return (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'); });
}

struct TFoundFrame {
  size_t Offset = 0;  // in the body
  size_t Size = 0;    // header included
  uint8_t Status = 0;
};

// The length frames among the frames from From on, up to the padding (a
// zero byte where an ID would begin) or the end; none when a frame does not
// read or does not fit.
std::optional<std::vector<TFoundFrame>> LengthFrames(const std::vector<uint8_t>& Body, size_t From, int Version)
{
  const TFrameFormat Format = FrameFormatOf(Version);
  std::vector<TFoundFrame> Found;
  size_t At = From;
  while (At < Body.size() && Body[At] != 0) {
    if (Body.size() - At < Format.HeaderSize || !IsFrameId(&Body[At], Format.IdSize))
      return std::nullopt;
    const auto DataSize = FrameDataSize(&Body[At], Version);
    if (!DataSize || *DataSize > Body.size() - At - Format.HeaderSize)
      return std::nullopt;
    const size_t Size = Format.HeaderSize + *DataSize;
    if (std::memcmp(&Body[At], Format.LengthId, Format.IdSize) == 0)
      Found.push_back({At, Size, Version == 2 ? uint8_t{0} : Body[At + 8]});
    At += Size;
  }
  return Found;
}

// A length frame of the tag's version: the length as ISO-8859-1 text, the
// old frame's known status flags and no format flags but the
// unsynchronisation that a 2.4 tag's flag says every frame has. No byte of
// it is 0xFF, so none needs unsynchronising.
std::vector<uint8_t> LengthFrame(const TTagHeader& Header, uint8_t Status, int64_t Milliseconds)
{
  const std::string Text = std::to_string(Milliseconds);
  const auto DataSize = static_cast<uint32_t>(1 + Text.size());
  std::vector<uint8_t> Frame;
  if (Header.Version == 2) {
    Frame = {'T', 'L', 'E', 0, 0, static_cast<uint8_t>(DataSize)};
  } else {
    const auto KnownStatus = static_cast<uint8_t>(Status & FrameFormatOf(Header.Version).KnownStatus);
    Frame = {'T', 'L', 'E', 'N', 0, 0, 0, 0, KnownStatus, 0};
    if (Header.Version == 3)
      WriteBigEndian32(&Frame[4], DataSize);
    else
      WriteSyncSafe(&Frame[4], DataSize);
    if (Header.Version == 4 && (Header.Flags & UnsyncFlag) != 0)
      Frame[9] = 0x02;
  }
  Frame.push_back(0);  // ISO-8859-1
  Frame.insert(Frame.end(), Text.begin(), Text.end());
  return Frame;
}

// Appends Bytes to a body. In a wholly unsynchronised tag a 0xFF may now
// stand before a byte that must not follow it there (0x00 or 0xE0 and up):
// the zero byte that unsynchronisation puts between them goes in.
void AppendRaw(std::vector<uint8_t>& Body, std::span<const uint8_t> Bytes, bool Unsynchronised)
{
  if (Unsynchronised && !Body.empty() && Body.back() == 0xFF && !Bytes.empty() &&
      (Bytes.front() == 0x00 || Bytes.front() >= 0xE0))
    Body.push_back(0x00);
  Body.insert(Body.end(), Bytes.begin(), Bytes.end());
}

// The raw body with each length frame replaced, or dropped where its flags
// ask for that when the audio changes.
std::vector<uint8_t> ReplacedFrames(std::span<const uint8_t> Raw, const TBody& Body,
                                    const std::vector<TFoundFrame>& Frames, const TTagHeader& Header,
                                    int64_t Milliseconds)
{
  const bool Unsynchronised = Header.WhollyUnsynchronised();
  const uint8_t DropFlag = FrameFormatOf(Header.Version).DropOnAudioChange;
  std::vector<uint8_t> Result;
  Result.reserve(Raw.size() + 16);
  size_t Copied = 0;
  for (const TFoundFrame& Frame : Frames) {
    AppendRaw(Result, Raw.subspan(Copied, Body.RawOffset(Frame.Offset) - Copied), Unsynchronised);
    if ((Frame.Status & DropFlag) == 0)
      AppendRaw(Result, LengthFrame(Header, Frame.Status, Milliseconds), Unsynchronised);
    Copied = Body.RawOffset(Frame.Offset + Frame.Size);
  }
  AppendRaw(Result, Raw.subspan(Copied), Unsynchronised);
  return Result;
}

// The tag with its length frames stating Milliseconds; none where it has
// none or cannot be read safely.
std::optional<std::vector<uint8_t>> EditedTag(std::span<const uint8_t> Tag, const TTagHeader& Header,
                                              int64_t Milliseconds)
{
  if (!Editable(Header))
    return std::nullopt;
  const auto Raw = Tag.subspan(TagHeaderSize, Header.BodySize);
  const TBody Body = ReadBody(Raw, Header.WhollyUnsynchronised());
  const auto From = FramesStart(Body.Bytes, Header);
  if (!From)
    return std::nullopt;
  const auto Frames = LengthFrames(Body.Bytes, *From, Header.Version);
  if (!Frames || Frames->empty())
    return std::nullopt;
  const std::vector<uint8_t> NewBody = ReplacedFrames(Raw, Body, *Frames, Header, Milliseconds);
  if (NewBody.size() >= SyncSafeLimit)
    return std::nullopt;

  std::vector<uint8_t> Result(Tag.begin(), Tag.begin() + TagHeaderSize);
  WriteSyncSafe(&Result[TagSizeField], static_cast<uint32_t>(NewBody.size()));
  Result.insert(Result.end(), NewBody.begin(), NewBody.end());
  if (Header.HasFooter()) {
    const auto Footer = Tag.subspan(TagHeaderSize + Header.BodySize, TagHeaderSize);
    Result.insert(Result.end(), Footer.begin(), Footer.end());
    WriteSyncSafe(&Result[Result.size() - TagHeaderSize + TagSizeField], static_cast<uint32_t>(NewBody.size()));
  }
  return Result;
}

}  // namespace

std::vector<uint8_t> WithPlayingTime(std::span<const uint8_t> Tags, int64_t Milliseconds)
{
  std::vector<uint8_t> Result;
  Result.reserve(Tags.size() + 16);
  size_t At = 0;
  while (const auto Header = TagHeaderAt(Tags.subspan(At))) {
    const auto Tag = Tags.subspan(At, Header->Size);
    if (const auto Edited = EditedTag(Tag, *Header, Milliseconds))
      Result.insert(Result.end(), Edited->begin(), Edited->end());
    else
      Result.insert(Result.end(), Tag.begin(), Tag.end());
    At += Header->Size;
  }
  Result.insert(Result.end(), Tags.begin() + static_cast<std::ptrdiff_t>(At), Tags.end());
  return Result;
}

}  // namespace trimbrook
