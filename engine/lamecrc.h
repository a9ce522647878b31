// The CRC-16 that the LAME extension of a header frame keeps twice: over the
// header frame up to its own field (the tag CRC), and over every audio frame
// behind it (the music CRC).
#pragma once

#include <cstdint>
#include <span>

namespace trimbrook {

// The LAME tag's CRC-16 (reflected polynomial 0xA001, initial value 0).
// Passing the CRC of the bytes before continues it over Bytes.
uint16_t LameTagCrc(std::span<const uint8_t> Bytes, uint16_t Crc = 0);

} // namespace trimbrook
