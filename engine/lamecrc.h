// The CRC-16 that the LAME extension keeps over its header frame and over
// the whole audio of a file (reflected polynomial 0xA001, initial value 0).
#pragma once

#include <cstdint>
#include <span>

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
