// The MPEG audio Layer III frame header: the one decoder that analysis,
// copying and header patching all share. Every table of the format lives in
// frameheader.cpp, stated once.
//
// The four header bytes, most significant bit first:
//
//   byte 0   byte 1     byte 2        byte 3
//   SSSSSSSS SSSVVLLP   BBBBRRpx      CCxxxxxx
//
//   S sync (eleven 1 bits)    V version (00 2.5, 10 MPEG-2, 11 MPEG-1)
//   L layer (01 Layer III)    P protection (0: a 16-bit CRC follows)
//   B bitrate index (1-14)    R sampling-rate index (0-2)
//   p padding (one byte more) C channel mode (see TChannelMode)
//   x private bit, mode extension, copyright, original, emphasis: not used here
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace trimbrook {

enum class TMpegVersion { Mpeg1, Mpeg2, Mpeg25 };

enum class TChannelMode { Stereo = 0, JointStereo = 1, DualChannel = 2, Mono = 3 };

constexpr int FrameHeaderSize = 4;
// The longest Layer III frame: 144 x 320 kbit/s / 32 kHz + padding (MPEG-1),
// matched by 72 x 160 kbit/s / 8 kHz + padding (MPEG-2.5).
constexpr int MaxFrameLength = 1441;
constexpr int FrameCrcSize = 2;  // present when the protection bit is clear
constexpr int LowestBitrateIndex = 1;
constexpr int HighestBitrateIndex = 14;

struct TFrameHeader {
  TMpegVersion Version = TMpegVersion::Mpeg1;
  bool HasCrc = false;  // a 16-bit CRC follows the header
  int BitrateIndex = 0;
  int32_t Bitrate = 0;     // bit/s
  int32_t SampleRate = 0;  // Hz
  bool Padding = false;
  TChannelMode ChannelMode = TChannelMode::Stereo;
  int32_t SamplesPerFrame = 0;
  int32_t SideInfoSize = 0;  // bytes of side information behind the header (and CRC)
  int32_t FrameLength = 0;   // bytes, header included

  bool IsMono() const { return ChannelMode == TChannelMode::Mono; }
  int32_t Channels() const { return IsMono() ? 1 : 2; }
  int32_t SideInfoOffset() const { return FrameHeaderSize + (HasCrc ? FrameCrcSize : 0); }
  double SecondsPerFrame() const { return static_cast<double>(SamplesPerFrame) / SampleRate; }
  // Frames of one stream agree on version, layer and sampling rate; the
  // bitrate, padding, CRC and channel mode may change from frame to frame.
  bool SameStream(const TFrameHeader& Other) const;
};

// Decodes the four bytes at Bytes. Only valid Layer III headers decode:
// sync, a known version, bitrate index 1-14 (free format has no length),
// sampling-rate index 0-2.
std::optional<TFrameHeader> DecodeFrameHeader(const uint8_t* Bytes);

// The length of the shortest frame (lowest bitrate, no padding) of a stream
// like Header: bounds how many frames a number of bytes can hold.
int32_t MinFrameLength(const TFrameHeader& Header);

// The side information of a two-channel frame of Header's version: the
// largest a frame of the stream can have, whatever its channel mode.
int32_t StereoSideInfoSize(const TFrameHeader& Header);

using TFrameHeaderBytes = std::array<uint8_t, FrameHeaderSize>;

// Reference's header bytes with another bitrate index, no padding and no CRC:
// the frames the segment writer builds itself.
TFrameHeaderBytes WithBitrateIndex(const uint8_t* Reference, int BitrateIndex);

// The header of the shortest frame of Reference's stream (same version,
// sampling rate and channel mode) without CRC and padding whose bytes behind
// the side information number at least Payload; none when even the highest
// bitrate is too short.
std::optional<TFrameHeaderBytes> SmallestFrameHolding(const uint8_t* Reference, int32_t Payload);

}  // namespace trimbrook
