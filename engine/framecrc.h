// The CRC-16 of a Layer III frame whose protection bit is clear: the two
// bytes behind the header, over the header's last two bytes and the side
// information, most significant bit first from a start of all ones. A
// decoder that checks it drops a frame where it fails, so a frame whose side
// information changes gets its CRC anew.
#pragma once

#include <cstdint>
#include <span>

#include "frameheader.h"

namespace trimbrook {

// The CRC the frame (its bytes, header first; long enough for the header,
// CRC and side information) must carry; only for a header with HasCrc.
uint16_t FrameCrcOf(std::span<const uint8_t> Frame, const TFrameHeader& Header);
// Whether the frame carries no CRC, or the one its bytes ask for.
bool FrameCrcHolds(std::span<const uint8_t> Frame, const TFrameHeader& Header);
// Writes the CRC its bytes ask for into a frame with one.
void RenewFrameCrc(std::span<uint8_t> Frame, const TFrameHeader& Header);

}  // namespace trimbrook
