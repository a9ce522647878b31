// The music CRC, folded with carry-less multiplication or taken through the
// tables, gives the textbook bit-by-bit CRC-16's results, also when it is
// continued across pieces of any length and alignment.
#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

#include "lamecrc.h"

using namespace trimbrook;

namespace {

uint16_t BitwiseCrc(std::span<const uint8_t> Bytes, uint16_t Crc)
{
  for (const uint8_t Byte : Bytes) {
    Crc ^= Byte;
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = (Crc & 1) ? static_cast<uint16_t>((Crc >> 1) ^ 0xA001) : static_cast<uint16_t>(Crc >> 1);
  }
  return Crc;
}

TEST(LameCrc, KnownValueOfTheCheckString)
{
  const std::string_view Check = "123456789";
  EXPECT_EQ(LameTagCrc({reinterpret_cast<const uint8_t*>(Check.data()), Check.size()}), 0xBB3D);
}

TEST(LameCrc, MatchesTheBitwiseFormOnRandomPieces)
{
  std::mt19937 Random(20240611);
  std::vector<uint8_t> Bytes(70000);
  for (auto& Byte : Bytes)
    Byte = static_cast<uint8_t>(Random());
  uint16_t Fast = 0, Slow = 0;
  size_t Offset = 0;
  while (Offset < Bytes.size()) {
    // Lengths around the step size, at every alignment, and large ones.
    const size_t Length = std::min(Bytes.size() - Offset, size_t{Random() % 4 == 0 ? Random() % 5000 : Random() % 40});
    const std::span Piece(Bytes.data() + Offset, Length);
    Fast = LameTagCrc(Piece, Fast);
    Slow = BitwiseCrc(Piece, Slow);
    ASSERT_EQ(Fast, Slow) << "after " << Offset + Length << " bytes";
    Offset += Length;
  }
  EXPECT_EQ(LameTagCrc(Bytes), BitwiseCrc(Bytes, 0));
}

} // namespace
