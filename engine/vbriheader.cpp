/*
 * Looks for the marker at one fixed offset and takes two counts from behind it, with no byte read
 * until the length check has passed.
 */
#include "vbriheader.h"

#include <algorithm>
#include <cstring>

#include "bigendian.h"

namespace trimbrook {

namespace {

constexpr size_t ByteCountField = 10;
constexpr size_t FrameCountField = 14;

}  // namespace

std::optional<TVbriHeader> ReadVbriHeader(std::span<const uint8_t> Frame, const TFrameHeader& Header)
{
  // The smaller length wins, so bytes of a following frame never pass for fields.
  const size_t Length = std::min(Frame.size(), static_cast<size_t>(Header.FrameLength));
  if (VbriMarkerOffset + VbriFieldsSize > Length)
    return std::nullopt;
  const uint8_t* Marker = Frame.data() + VbriMarkerOffset;
  if (std::memcmp(Marker, "VBRI", 4) != 0)
    return std::nullopt;
  return TVbriHeader{ReadBigEndian32(Marker + ByteCountField), ReadBigEndian32(Marker + FrameCountField)};
}

}  // namespace trimbrook
