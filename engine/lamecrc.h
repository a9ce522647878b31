// The CRC-16 that the LAME extension of a header frame keeps twice: over the
// header frame up to its own field (the tag CRC), and over every audio frame
// behind it (the music CRC).
#pragma once

#include <cstdint>
#include <span>

namespace trimbrook {

// Passing the CRC of the bytes before continues it over Bytes. Takes the
// fastest method this processor offers.
uint16_t LameTagCrc(std::span<const uint8_t> Bytes, uint16_t Crc = 0);

// The methods, which all give the same CRC: tables, sixteen bytes a step,
// everywhere; folding by carry-less multiplication, 64 bytes a step, on
// x86-64 processors with PCLMULQDQ.
enum class TCrcMethod { Tables, Folding };

// Whether this build and this processor can take the CRC by Method.
bool CrcMethodAvailable(TCrcMethod Method);
// LameTagCrc by Method, which must be available.
uint16_t LameTagCrcBy(TCrcMethod Method, std::span<const uint8_t> Bytes, uint16_t Crc = 0);

}  // namespace trimbrook
