// The CRC-16 generator of MPEG audio, x^16 + x^15 + x^2 + 1: the frame CRC
// (framecrc.h) and the LAME extension's two CRCs (lamecrc.h) divide by it,
// each in its own bit order and from its own start value.
#pragma once

#include <cstdint>

namespace trimbrook {

// The generator's terms below x^16, highest power in the highest bit.
constexpr uint16_t Crc16Polynomial = 0x8005;

// The same terms with the bit order turned round: for a CRC that takes each
// byte's lowest bit first.
constexpr uint16_t ReflectedCrc16Polynomial()
{
  uint16_t Reflected = 0;
  for (int Bit = 0; Bit < 16; ++Bit)
    if (Crc16Polynomial & (1u << Bit))
      Reflected |= static_cast<uint16_t>(1u << (15 - Bit));
  return Reflected;
}

}  // namespace trimbrook
