// The global_gain fields of a Layer III frame: 8 bits in the side
// information for each granule and channel, the scale of everything the
// granule's channel decodes to. One step more multiplies its samples by
// 2^(1/4), 1.5 dB; nothing else in the frame depends on it, so a frame gets
// louder or softer by these fields alone.
//
// The side information, most significant bit first, behind the header (and
// the CRC):
//
//   MPEG-1     main_data_begin 9, private bits 5 (mono) or 3, scfsi 4 per
//              channel; then for each of 2 granules, each channel: 59 bits
//   MPEG-2/2.5 main_data_begin 8, private bits 1 (mono) or 2; then for the
//              one granule, each channel: 63 bits
//
// where each granule's channel begins part2_3_length 12, big_values 9,
// global_gain 8, scalefac_compress 4 (9 in MPEG-2/2.5), window_switching_flag
// 1 and, when that is set, block_type 2. Mid/side and intensity stereo
// change how the channels are read, not where these fields lie.
#pragma once

#include <cstdint>
#include <span>

#include "frameheader.h"

namespace trimbrook {

constexpr int32_t MaxGlobalGain = 255;

// The fields of a frame: granules x channels (4, 2 or 1), numbered granule
// by granule, each granule's channels in order.
int32_t GainFieldCount(const TFrameHeader& Header);
int32_t GranulesPerFrame(const TFrameHeader& Header);
// The granule (0 or 1) of the frame that field Field belongs to.
int32_t GranuleOfField(const TFrameHeader& Header, int32_t Field);

// The frame's bytes, header first, with at least its side information.
int32_t GlobalGainOf(std::span<const uint8_t> Frame, const TFrameHeader& Header, int32_t Field);
void SetGlobalGain(std::span<uint8_t> Frame, const TFrameHeader& Header, int32_t Field, int32_t Value);

// Whether the side information reads as an encoder writes it: the frame
// holds it, its CRC (if any) holds, and every granule's big_values (at most
// 288) and block type (a switched window is never the normal type 0) are
// possible. Changing a frame that fails would make damage look sound.
bool SideInfoReadable(std::span<const uint8_t> Frame, const TFrameHeader& Header);

}  // namespace trimbrook
