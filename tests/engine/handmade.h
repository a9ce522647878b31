// Files that the encoders cannot make, built at test time from files they
// made: the kinds of MP3 that older encoders, muxers and broken downloads
// leave behind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The bytes of the hand-made fixture called Name, or none when there is no
// such fixture. Fixture() builds them into the fixture folder on first use:
//   made_vbri_44k.mp3         a VBRI header frame in front of a lame VBR stream
//   made_truncated_vbr.mp3    a lame VBR file cut short at 40 %: its header
//                             frame still counts all 30 s
//   made_short_lame_frame.mp3 a 182-byte Info frame whose LAME extension runs
//                             past its end: delay and padding inside, CRCs outside
//   made_junk_after_tag.mp3   700 bytes of junk between the ID3v2 tag and the audio
//   made_zero_tail.mp3        cbr_info_44k.mp3 with a fifth of zeros behind it,
//                             as a download left unfinished in the space it reserved
//   made_apev2_frames.mp3     cbr_plain_44k.mp3 and an APEv2 tag without a header
//                             whose 47 KB item is a copy of the file's own frames
//   made_lyrics3.mp3          vbr_stereo_44k.mp3, a Lyrics3v2 block and an ID3v1 tag
//   made_gain_extremes.mp3    cbr_plain_44k.mp3 whose frames 10 and 11 have the
//                             global_gain values 0, 255, 1, 254 and 2, 253, 0, 0
//   made_intensity_44k.mp3    cbr_info_44k.mp3 with intensity stereo switched on
//                             in every joint-stereo frame
//   made_bad_crc_44k.mp3      cbr_crc_44k.mp3 whose audio frame 5 fails its CRC
std::optional<std::vector<uint8_t>> BuildHandMadeFixture(const std::string& Name);

// The header or footer of an APE tag, with any numbers in its fields.
std::vector<uint8_t> ApeTagFrame(uint32_t Version, uint32_t Size, uint32_t Count, uint32_t Flags);
constexpr uint32_t ApeHasHeader = 1u << 31;
constexpr uint32_t ApeIsHeader = 1u << 29;
// A well-formed APE tag with one item, a picture holding Value.
std::vector<uint8_t> ApeTag(std::span<const uint8_t> Value, bool WithHeader, uint32_t Version = 2000);
// A Lyrics3v2 block with one lyrics field.
std::vector<uint8_t> Lyrics3v2Block(const std::string& Lyrics);
