#include "frameheader.h"

#include <array>

namespace trimbrook {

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

// The bit fields of the header (see the diagram in frameheader.h).
constexpr uint8_t SyncBits = 0xE0;  // byte 1, with all of byte 0
constexpr int VersionShift = 3;     // byte 1
constexpr int LayerShift = 1;       // byte 1
constexpr uint8_t LayerIIIBits = 0x01;
constexpr uint8_t NoCrcBit = 0x01;  // byte 1: the protection bit, set when no CRC follows
constexpr int BitrateShift = 4;     // byte 2
constexpr uint8_t BitrateBits = 0xF0;
constexpr int RateShift = 2;          // byte 2
constexpr uint8_t PaddingBit = 0x02;  // byte 2
constexpr int ChannelModeShift = 6;   // byte 3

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

}  // namespace

bool TFrameHeader::SameStream(const TFrameHeader& Other) const
{
  return Version == Other.Version && SampleRate == Other.SampleRate;
}

std::optional<TFrameHeader> DecodeFrameHeader(const uint8_t* Bytes)
{
  if (Bytes[0] != 0xFF || (Bytes[1] & SyncBits) != SyncBits)
    return std::nullopt;
  if (((Bytes[1] >> LayerShift) & 0x03) != LayerIIIBits)
    return std::nullopt;
  const auto Version = VersionOf((Bytes[1] >> VersionShift) & 0x03);
  const int BitrateIndex = Bytes[2] >> BitrateShift;
  const int RateIndex = (Bytes[2] >> RateShift) & 0x03;
  if (!Version || BitrateIndex < LowestBitrateIndex || BitrateIndex > HighestBitrateIndex || RateIndex == 3)
    return std::nullopt;

  TFrameHeader Header;
  Header.Version = *Version;
  Header.HasCrc = (Bytes[1] & NoCrcBit) == 0;
  Header.BitrateIndex = BitrateIndex;
  Header.Bitrate = BitrateOf(Header.Version, BitrateIndex);
  Header.SampleRate = RateOf(Header.Version, RateIndex);
  Header.Padding = (Bytes[2] & PaddingBit) != 0;
  Header.ChannelMode = static_cast<TChannelMode>(Bytes[3] >> ChannelModeShift);
  const bool IsMpeg1 = Header.Version == TMpegVersion::Mpeg1;
  Header.SamplesPerFrame = IsMpeg1 ? Mpeg1SamplesPerFrame : Mpeg2SamplesPerFrame;
  Header.SideInfoSize = (IsMpeg1 ? Mpeg1SideInfo : Mpeg2SideInfo)[Header.IsMono() ? 1 : 0];
  Header.FrameLength = FrameLengthOf(Header.SamplesPerFrame, Header.Bitrate, Header.SampleRate, Header.Padding);
  return Header;
}

int32_t MinFrameLength(const TFrameHeader& Header)
{
  return FrameLengthOf(Header.SamplesPerFrame, BitrateOf(Header.Version, LowestBitrateIndex), Header.SampleRate, false);
}

int32_t StereoSideInfoSize(const TFrameHeader& Header)
{
  return (Header.Version == TMpegVersion::Mpeg1 ? Mpeg1SideInfo : Mpeg2SideInfo)[0];
}

TFrameHeaderBytes WithBitrateIndex(const uint8_t* Reference, int BitrateIndex)
{
  return {Reference[0], static_cast<uint8_t>(Reference[1] | NoCrcBit),
          static_cast<uint8_t>((Reference[2] & ~(BitrateBits | PaddingBit)) | (BitrateIndex << BitrateShift)),
          Reference[3]};
}

std::optional<TFrameHeaderBytes> SmallestFrameHolding(const uint8_t* Reference, int32_t Payload)
{
  for (int Index = LowestBitrateIndex; Index <= HighestBitrateIndex; ++Index) {
    const TFrameHeaderBytes Bytes = WithBitrateIndex(Reference, Index);
    const auto Header = DecodeFrameHeader(Bytes.data());
    if (!Header)
      return std::nullopt;
    if (Header->FrameLength - FrameHeaderSize - Header->SideInfoSize >= Payload)
      return Bytes;
  }
  return std::nullopt;
}

}  // namespace trimbrook
