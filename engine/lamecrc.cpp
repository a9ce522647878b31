// LameTagCrc, the CRC-16 that the LAME extension keeps over the whole audio
// of a file. A cut computes it over every byte it writes, so it runs at
// memory speed: sixteen bytes a step through tables built by the compiler
// (slicing-by-16), rather than the textbook loop's eight shifts per byte.
#include "xingheader.h"

#include <array>

namespace {

constexpr uint16_t CrcPolynomial = 0xA001;  // reflected
constexpr size_t SliceBytes = 16;

using TCrcTables = std::array<std::array<uint16_t, 256>, SliceBytes>;

// Table[k][b]: the CRC's change from byte b followed by k zero bytes.
constexpr TCrcTables BuildCrcTables()
{
  TCrcTables Tables{};
  for (unsigned Byte = 0; Byte < 256; ++Byte) {
    uint16_t Crc = static_cast<uint16_t>(Byte);
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc & 1) ? static_cast<uint16_t>((Crc >> 1) ^ CrcPolynomial) : static_cast<uint16_t>(Crc >> 1);
    Tables[0][Byte] = Crc;
  }
  for (size_t k = 1; k < SliceBytes; ++k)
    for (unsigned Byte = 0; Byte < 256; ++Byte) {
      const uint16_t Previous = Tables[k - 1][Byte];
      Tables[k][Byte] = static_cast<uint16_t>((Previous >> 8) ^ Tables[0][Previous & 0xFF]);
    }
  return Tables;
}

constexpr TCrcTables CrcTables = BuildCrcTables();

uint16_t CrcOfByte(uint16_t Crc, uint8_t Byte)
{
  return static_cast<uint16_t>((Crc >> 8) ^ CrcTables[0][(Crc ^ Byte) & 0xFF]);
}

// Sixteen bytes: the CRC's two bytes fold into the first two, and each byte
// then contributes its table's value for the bytes that still follow it.
uint16_t CrcOfSlice(uint16_t Crc, const uint8_t* Bytes)
{
  uint16_t Next = static_cast<uint16_t>(CrcTables[SliceBytes - 1][Bytes[0] ^ (Crc & 0xFF)] ^
                                        CrcTables[SliceBytes - 2][Bytes[1] ^ (Crc >> 8)]);
  for (size_t i = 2; i < SliceBytes; ++i)
    Next ^= CrcTables[SliceBytes - 1 - i][Bytes[i]];
  return Next;
}

} // namespace

uint16_t LameTagCrc(std::span<const uint8_t> Bytes, uint16_t Crc)
{
  const uint8_t* Byte = Bytes.data();
  const uint8_t* const SlicesEnd = Byte + Bytes.size() / SliceBytes * SliceBytes;
  for (; Byte != SlicesEnd; Byte += SliceBytes)
    Crc = CrcOfSlice(Crc, Byte);
  for (; Byte != Bytes.data() + Bytes.size(); ++Byte)
    Crc = CrcOfByte(Crc, *Byte);
  return Crc;
}
