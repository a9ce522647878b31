/*
 * Runs a table-driven CRC over two stretches of a frame. The value from the first is carried into
 * the second, past the stored CRC between them. Checking and renewing share this one computation.
 */
#include "framecrc.h"

#include <array>

#include "bigendian.h"
#include "crc16.h"

namespace trimbrook {

namespace {

constexpr uint16_t CrcStart = 0xFFFF;
// The header's bytes 2 and 3 (bitrate to emphasis) come first.
constexpr size_t CoveredHeaderByte = 2;

// Table[b]: the CRC's change from byte b, most significant bit first.
constexpr std::array<uint16_t, 256> BuildTable()
{
  // Byte 1 starts as 0x0100 and reaches 0x8000 after seven shifts; the eighth drops the top bit
  // and leaves Crc16Polynomial itself as Table[1].
  std::array<uint16_t, 256> Table{};
  for (unsigned Byte = 0; Byte < 256; ++Byte) {
    uint16_t Crc = static_cast<uint16_t>(Byte << 8);
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc & 0x8000) ? static_cast<uint16_t>((Crc << 1) ^ Crc16Polynomial) : static_cast<uint16_t>(Crc << 1);
    Table[Byte] = Crc;
  }
  return Table;
}

constexpr std::array<uint16_t, 256> CrcTable = BuildTable();

uint16_t Continued(uint16_t Crc, std::span<const uint8_t> Bytes)
{
  for (const uint8_t Byte : Bytes)
    Crc = static_cast<uint16_t>((Crc << 8) ^ CrcTable[((Crc >> 8) ^ Byte) & 0xFF]);
  return Crc;
}

}  // namespace

uint16_t FrameCrcOf(std::span<const uint8_t> Frame, const TFrameHeader& Header)
{
  const uint16_t Crc = Continued(CrcStart, Frame.subspan(CoveredHeaderByte, FrameHeaderSize - CoveredHeaderByte));
  return Continued(
      Crc, Frame.subspan(static_cast<size_t>(Header.SideInfoOffset()), static_cast<size_t>(Header.SideInfoSize)));
}

bool FrameCrcHolds(std::span<const uint8_t> Frame, const TFrameHeader& Header)
{
  // Without a CRC, bytes 4 and 5 already belong to the side information.
  if (!Header.HasCrc)
    return true;
  const uint16_t Stored = static_cast<uint16_t>((Frame[FrameHeaderSize] << 8) | Frame[FrameHeaderSize + 1]);
  return Stored == FrameCrcOf(Frame, Header);
}

void RenewFrameCrc(std::span<uint8_t> Frame, const TFrameHeader& Header)
{
  // Needs HasCrc: otherwise this overwrites the start of the side information.
  WriteBigEndian16(Frame.data() + FrameHeaderSize, FrameCrcOf(Frame, Header));
}

}  // namespace trimbrook
