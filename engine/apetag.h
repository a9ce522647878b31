// The APE tag that tag editors and loudness tools append to MP3 files,
// behind the audio and in front of an ID3v1 tag if there is one:
//
//   [header: 32 bytes, APEv2 only, where the flags say so] [items] [footer: 32 bytes]
//
// Header and footer alike (numbers little-endian, 32 bits):
//
//   offset  bytes  field
//   0       8      "APETAGEX"
//   8       4      version: 1000 (APEv1) or 2000 (APEv2)
//   12      4      size: the items and the footer, not the header
//   16      4      item count
//   20      4      flags: bit 31 the tag has a header, bit 29 this is the header
//   24      8      zero
//
// Each item: value length (4), flags (4), a key of 2 to 255 printable ASCII
// characters ended by a zero byte, the value.
#pragma once

#include <cstdint>
#include <optional>

#include "filestream.h"

namespace trimbrook {

// Where the APE tag whose footer ends at End begins, its header included;
// none when the 32 bytes before End are no footer, or when the tag it
// describes does not lie whole between Floor and End with its items filling
// it exactly. A size field that points anywhere else is thus never believed.
std::optional<int64_t> ApeTagStart(TFileStream& Stream, int64_t Floor, int64_t End);

}  // namespace trimbrook
