#include "frameheader.h"

#include <array>

namespace {

// Layer III bitrates in kbit/s by bitrate index; 0 (free format) and 15
// (forbidden) stay 0.
constexpr std::array<int32_t, 16> Mpeg1Bitrates = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int32_t, 16> Mpeg2Bitrates = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

// Sampling rates in Hz by sampling-rate index 0-2 (3 is reserved).
constexpr std::array<int32_t, 3> Mpeg1Rates = {44100, 48000, 32000};
constexpr std::array<int32_t, 3> Mpeg2Rates = {22050, 24000, 16000};
constexpr std::array<int32_t, 3> Mpeg25Rates = {11025, 12000, 8000};

// MPEG-1 frames carry two granules of 576 samples, MPEG-2 and 2.5 one.
constexpr int32_t Mpeg1SamplesPerFrame = 1152;
constexpr int32_t Mpeg2SamplesPerFrame = 576;

// Side information after the header: {stereo, mono}.
constexpr int32_t Mpeg1SideInfo[2] = {32, 17};
constexpr int32_t Mpeg2SideInfo[2] = {17, 9};

// Version bits (bits 4-3 of the second byte): 00 MPEG-2.5, 01 reserved,
// 10 MPEG-2, 11 MPEG-1. Layer bits (2-1): 01 is Layer III.
constexpr uint8_t SyncMask = 0xE0;
constexpr uint8_t LayerIIIBits = 0x01;

std::optional<TMpegVersion> VersionOf(uint8_t VersionBits)
{
  switch (VersionBits) {
  case 0: return TMpegVersion::Mpeg25;
  case 2: return TMpegVersion::Mpeg2;
  case 3: return TMpegVersion::Mpeg1;
  default: return std::nullopt;
  }
}

int32_t RateOf(TMpegVersion Version, int RateIndex)
{
  switch (Version) {
  case TMpegVersion::Mpeg1: return Mpeg1Rates[RateIndex];
  case TMpegVersion::Mpeg2: return Mpeg2Rates[RateIndex];
  default: return Mpeg25Rates[RateIndex];
  }
}

int32_t BitrateOf(TMpegVersion Version, int BitrateIndex)
{
  const auto& Table = Version == TMpegVersion::Mpeg1 ? Mpeg1Bitrates : Mpeg2Bitrates;
  return Table[BitrateIndex] * 1000;
}

// Bytes = samples per frame / 8 x bitrate / rate, plus one padding byte:
// 144 x bitrate / rate for MPEG-1, 72 x bitrate / rate for MPEG-2 and 2.5.
int32_t FrameLengthOf(int32_t SamplesPerFrame, int32_t Bitrate, int32_t SampleRate, bool Padding)
{
  const int64_t SlotBytes = static_cast<int64_t>(SamplesPerFrame / 8) * Bitrate / SampleRate;
  return static_cast<int32_t>(SlotBytes) + (Padding ? 1 : 0);
}

} // namespace

bool TFrameHeader::SameStream(const TFrameHeader& Other) const
{
  return Version == Other.Version && SampleRate == Other.SampleRate && IsMono() == Other.IsMono();
}

std::optional<TFrameHeader> DecodeFrameHeader(const uint8_t* Bytes)
{
  if (Bytes[0] != 0xFF || (Bytes[1] & SyncMask) != SyncMask)
    return std::nullopt;
  if (((Bytes[1] >> 1) & 0x03) != LayerIIIBits)
    return std::nullopt;
  const auto Version = VersionOf((Bytes[1] >> 3) & 0x03);
  const int BitrateIndex = Bytes[2] >> 4;
  const int RateIndex = (Bytes[2] >> 2) & 0x03;
  if (!Version || BitrateIndex == 0 || BitrateIndex == 15 || RateIndex == 3)
    return std::nullopt;

  TFrameHeader Header;
  Header.Version = *Version;
  Header.HasCrc = (Bytes[1] & 0x01) == 0;
  Header.BitrateIndex = BitrateIndex;
  Header.Bitrate = BitrateOf(Header.Version, BitrateIndex);
  Header.SampleRate = RateOf(Header.Version, RateIndex);
  Header.Padding = (Bytes[2] & 0x02) != 0;
  Header.ChannelMode = Bytes[3] >> 6;
  const bool IsMpeg1 = Header.Version == TMpegVersion::Mpeg1;
  Header.SamplesPerFrame = IsMpeg1 ? Mpeg1SamplesPerFrame : Mpeg2SamplesPerFrame;
  Header.SideInfoSize = (IsMpeg1 ? Mpeg1SideInfo : Mpeg2SideInfo)[Header.IsMono() ? 1 : 0];
  Header.FrameLength = FrameLengthOf(Header.SamplesPerFrame, Header.Bitrate, Header.SampleRate, Header.Padding);
  return Header;
}

int32_t MinFrameLength(const TFrameHeader& Header)
{
  return FrameLengthOf(Header.SamplesPerFrame, BitrateOf(Header.Version, 1), Header.SampleRate, false);
}

std::optional<TFrameHeaderBytes> SmallestFrameHolding(const uint8_t* Reference, int32_t Payload)
{
  constexpr uint8_t NoCrcBit = 0x01;     // protection bit set: no CRC follows
  constexpr uint8_t BitrateBits = 0xF0;
  constexpr uint8_t PaddingBit = 0x02;
  for (int Index = 1; Index <= 14; ++Index) {
    TFrameHeaderBytes Bytes = {Reference[0], static_cast<uint8_t>(Reference[1] | NoCrcBit),
                               static_cast<uint8_t>((Reference[2] & ~(BitrateBits | PaddingBit)) | (Index << 4)),
                               Reference[3]};
    const auto Header = DecodeFrameHeader(Bytes.data());
    if (!Header)
      return std::nullopt;
    if (Header->FrameLength - FrameHeaderSize - Header->SideInfoSize >= Payload)
      return Bytes;
  }
  return std::nullopt;
}
