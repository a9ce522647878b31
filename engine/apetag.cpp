/*
 * Finds where an APE tag begins by working backwards from its footer. The footer's size gives the
 * start of the items and, for a flagged version 2000 tag, of a header in front that must repeat
 * the same size and count. The items are then walked forwards and have to land exactly on the
 * footer. One block reader serves all these reads, and any mismatch yields none.
 */
#include "apetag.h"

#include <cstring>

#include "blockio.h"

namespace trimbrook {

namespace {

constexpr int64_t ApeFrameSize = 32;  // of the header and of the footer
constexpr char ApeMarker[8] = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'};
constexpr uint32_t HasHeaderFlag = 1u << 31;
constexpr uint32_t IsHeaderFlag = 1u << 29;
constexpr int64_t ItemFixedSize = 8;  // value length and flags
constexpr int64_t MinKeyLength = 2;
constexpr int64_t MaxKeyLength = 255;

uint32_t ReadLittleEndian32(const uint8_t* Bytes)
{
  return uint32_t{Bytes[0]} | (uint32_t{Bytes[1]} << 8) | (uint32_t{Bytes[2]} << 16) | (uint32_t{Bytes[3]} << 24);
}

struct TApeFrame {
  uint32_t Version = 0;
  int64_t Size = 0;
  uint32_t ItemCount = 0;
  uint32_t Flags = 0;
};

std::optional<TApeFrame> ReadApeFrame(TBlockReader& Reader, int64_t Offset)
{
  const auto Bytes = Reader.Peek(Offset, ApeFrameSize);
  if (Bytes.size() != ApeFrameSize || std::memcmp(Bytes.data(), ApeMarker, sizeof ApeMarker) != 0)
    return std::nullopt;
  const TApeFrame Frame{ReadLittleEndian32(&Bytes[8]), ReadLittleEndian32(&Bytes[12]), ReadLittleEndian32(&Bytes[16]),
                        ReadLittleEndian32(&Bytes[20])};
  if (Frame.Version != 1000 && Frame.Version != 2000)
    return std::nullopt;
  return Frame;
}

// Where the item at Offset ends, or none when no item of the format is there
// or it runs past Limit.
std::optional<int64_t> ItemEnd(TBlockReader& Reader, int64_t Offset, int64_t Limit)
{
  // Room for the longest legal item head: 8 fixed bytes, 255 of key and the zero. Near the
  // reader's end fewer come back, and fewer than 11 cannot hold even the shortest.
  const auto Bytes = Reader.Peek(Offset, static_cast<size_t>(ItemFixedSize + MaxKeyLength + 1));
  if (static_cast<int64_t>(Bytes.size()) < ItemFixedSize + MinKeyLength + 1)
    return std::nullopt;
  // Widened to 64 bits, so that adding a length near 4 GiB to the offset cannot wrap.
  const int64_t ValueLength = ReadLittleEndian32(Bytes.data());
  int64_t KeyLength = 0;
  // The count may reach 256, one too many, which lets the check below tell an overlong key from a
  // legal 255.
  while (ItemFixedSize + KeyLength < static_cast<int64_t>(Bytes.size()) && KeyLength <= MaxKeyLength) {
    const uint8_t Char = Bytes[static_cast<size_t>(ItemFixedSize + KeyLength)];
    if (Char == 0)
      break;
    if (Char < 0x20 || Char > 0x7E)
      return std::nullopt;
    ++KeyLength;
  }
  if (KeyLength < MinKeyLength || KeyLength > MaxKeyLength ||
      ItemFixedSize + KeyLength >= static_cast<int64_t>(Bytes.size()))
    return std::nullopt;
  const int64_t End = Offset + ItemFixedSize + KeyLength + 1 + ValueLength;
  if (End > Limit)
    return std::nullopt;
  return End;
}

// Whether Count items fill [From, To) exactly.
bool ItemsFill(TBlockReader& Reader, int64_t From, int64_t To, uint32_t Count)
{
  int64_t Offset = From;
  // A false, huge count ends early: each item takes at least 11 bytes, so the walk soon runs past
  // To.
  for (uint32_t Item = 0; Item < Count; ++Item) {
    const auto End = ItemEnd(Reader, Offset, To);
    if (!End)
      return false;
    Offset = *End;
  }
  return Offset == To;
}

}  // namespace

std::optional<int64_t> ApeTagStart(TFileStream& Stream, int64_t Floor, int64_t End)
{
  if (End - Floor < ApeFrameSize)
    return std::nullopt;
  TBlockReader Reader(Stream, End, 64 * 1024);
  const int64_t FooterStart = End - ApeFrameSize;
  const auto Footer = ReadApeFrame(Reader, FooterStart);
  if (!Footer || (Footer->Flags & IsHeaderFlag) || Footer->Size < ApeFrameSize)
    return std::nullopt;
  // With End 1000 and size 200 the items start at 800, the footer at 968 and a header, if flagged,
  // at 768.
  const int64_t ItemsStart = End - Footer->Size;
  if (ItemsStart < Floor)
    return std::nullopt;
  int64_t Start = ItemsStart;
  // APEv1 has no header, whatever its flags say.
  if (Footer->Version == 2000 && (Footer->Flags & HasHeaderFlag)) {
    Start -= ApeFrameSize;
    if (Start < Floor)
      return std::nullopt;
    const auto Header = ReadApeFrame(Reader, Start);
    if (!Header || !(Header->Flags & IsHeaderFlag) || Header->Size != Footer->Size ||
        Header->ItemCount != Footer->ItemCount)
      return std::nullopt;
  }
  if (!ItemsFill(Reader, ItemsStart, FooterStart, Footer->ItemCount))
    return std::nullopt;
  return Start;
}

}  // namespace trimbrook
