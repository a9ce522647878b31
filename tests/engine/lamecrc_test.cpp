// The music CRC gives the textbook bit-by-bit CRC-16's results by every
// method this processor offers, also when it is continued across pieces of
// any length and alignment.
#include <gtest/gtest.h>

#include <random>
#include <string>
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

class LameCrc : public testing::TestWithParam<TCrcMethod> {
protected:
  void SetUp() override
  {
    if (!CrcMethodAvailable(GetParam()))
      GTEST_SKIP() << "this processor does not offer the method";
  }
};

TEST_P(LameCrc, KnownValueOfTheCheckString)
{
  const std::string_view Check = "123456789";
  EXPECT_EQ(LameTagCrcBy(GetParam(), {reinterpret_cast<const uint8_t*>(Check.data()), Check.size()}), 0xBB3D);
}

TEST_P(LameCrc, MatchesTheBitwiseFormOnRandomPieces)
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
    Fast = LameTagCrcBy(GetParam(), Piece, Fast);
    Slow = BitwiseCrc(Piece, Slow);
    ASSERT_EQ(Fast, Slow) << "after " << Offset + Length << " bytes";
    Offset += Length;
  }
  EXPECT_EQ(LameTagCrcBy(GetParam(), Bytes), BitwiseCrc(Bytes, 0));
}

INSTANTIATE_TEST_SUITE_P(Methods, LameCrc, testing::Values(TCrcMethod::Tables, TCrcMethod::Folding),
                         [](const testing::TestParamInfo<TCrcMethod>& Info) {
                           return std::string(Info.param == TCrcMethod::Tables ? "Tables" : "Folding");
                         });

}  // namespace
