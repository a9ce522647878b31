// Big-endian integers, as MPEG audio headers and their tags store them.
#pragma once

#include <cstdint>

namespace trimbrook {

inline uint32_t ReadBigEndian32(const uint8_t* Bytes)
{
  return (uint32_t{Bytes[0]} << 24) | (uint32_t{Bytes[1]} << 16) | (uint32_t{Bytes[2]} << 8) | Bytes[3];
}

inline void WriteBigEndian16(uint8_t* Bytes, uint16_t Value)
{
  Bytes[0] = static_cast<uint8_t>(Value >> 8);
  Bytes[1] = static_cast<uint8_t>(Value);
}

inline void WriteBigEndian32(uint8_t* Bytes, uint32_t Value)
{
  Bytes[0] = static_cast<uint8_t>(Value >> 24);
  Bytes[1] = static_cast<uint8_t>(Value >> 16);
  Bytes[2] = static_cast<uint8_t>(Value >> 8);
  Bytes[3] = static_cast<uint8_t>(Value);
}

}  // namespace trimbrook
