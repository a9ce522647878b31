// The VBRI header frame that some encoders put before the audio instead of
// a Xing header: a frame of silence whose payload, at a fixed place behind
// the frame header, tells players the frame and byte counts of a VBR file.
//
//   offset  bytes  field (from the marker, big-endian)
//   0       4      "VBRI"
//   4       2      version (1)
//   6       2      delay
//   8       2      quality
//   10      4      bytes: the header frame and the audio frames
//   14      4      frames: the audio frames
//   18      2      table of contents: entries,
//   20      2        scale factor,
//   22      2        bytes per entry,
//   24      2        frames per entry; the entries follow
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "frameheader.h"

namespace trimbrook {

// Where the marker stands: 32 bytes behind the frame header, whatever the
// stream's version and channel mode.
constexpr size_t VbriMarkerOffset = FrameHeaderSize + 32;
constexpr size_t VbriFieldsSize = 26;

struct TVbriHeader {
  uint32_t ByteCount = 0;
  uint32_t FrameCount = 0;
};

// Reads the header from the bytes of a first frame, or none when the frame
// carries no VBRI marker or is too short for its fields.
std::optional<TVbriHeader> ReadVbriHeader(std::span<const uint8_t> Frame, const TFrameHeader& Header);

}  // namespace trimbrook
