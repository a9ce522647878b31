#include "globalgain.h"

#include "framecrc.h"

namespace trimbrook {

namespace {

constexpr int32_t Mpeg1Granules = 2;
// Bits in front of the first granule: main_data_begin and private bits,
// mono and stereo; in MPEG-1 also 4 scfsi bits per channel.
constexpr int32_t Mpeg1LeadBits[2] = {9 + 3, 9 + 5};
constexpr int32_t Mpeg2LeadBits[2] = {8 + 2, 8 + 1};
constexpr int32_t ScfsiBits = 4;
// One granule's channel.
constexpr int32_t Mpeg1GranuleBits = 59;
constexpr int32_t Mpeg2GranuleBits = 63;
// Fields within it, from its first bit.
constexpr int32_t BigValuesAt = 12;
constexpr int32_t BigValuesWidth = 9;
constexpr int32_t GlobalGainAt = 21;
constexpr int32_t GainWidth = 8;
constexpr int32_t Mpeg1WindowSwitchingAt = 33;  // behind a 4-bit scalefac_compress
constexpr int32_t Mpeg2WindowSwitchingAt = 38;  // behind a 9-bit one
constexpr int32_t BlockTypeWidth = 2;
// The most pairs of values a granule's 576 lines can hold.
constexpr int32_t MaxBigValues = 288;

bool IsMpeg1(const TFrameHeader& Header)
{
  return Header.Version == TMpegVersion::Mpeg1;
}

// The first bit of the granule's channel that Field counts, in the side information.
int32_t FieldStart(const TFrameHeader& Header, int32_t Field)
{
  const int Mono = Header.IsMono() ? 1 : 0;
  if (IsMpeg1(Header))
    return Mpeg1LeadBits[Mono] + ScfsiBits * Header.Channels() + Field * Mpeg1GranuleBits;
  return Mpeg2LeadBits[Mono] + Field * Mpeg2GranuleBits;
}

// Width bits (at most 16) at bit Bit of the side information.
uint32_t BitsAt(std::span<const uint8_t> Frame, const TFrameHeader& Header, int32_t Bit, int32_t Width)
{
  const uint8_t* Side = Frame.data() + Header.SideInfoOffset();
  const size_t Byte = static_cast<size_t>(Bit / 8);
  const uint32_t Three = (uint32_t{Side[Byte]} << 16) | (uint32_t{Side[Byte + 1]} << 8) |
                         (Byte + 2 < static_cast<size_t>(Header.SideInfoSize) ? Side[Byte + 2] : 0u);
  return (Three >> (24 - Bit % 8 - Width)) & ((1u << Width) - 1);
}

}  // namespace

int32_t GranulesPerFrame(const TFrameHeader& Header)
{
  return IsMpeg1(Header) ? Mpeg1Granules : 1;
}

int32_t GainFieldCount(const TFrameHeader& Header)
{
  return GranulesPerFrame(Header) * Header.Channels();
}

int32_t GranuleOfField(const TFrameHeader& Header, int32_t Field)
{
  return Field / Header.Channels();
}

int32_t GlobalGainOf(std::span<const uint8_t> Frame, const TFrameHeader& Header, int32_t Field)
{
  return static_cast<int32_t>(BitsAt(Frame, Header, FieldStart(Header, Field) + GlobalGainAt, GainWidth));
}

void SetGlobalGain(std::span<uint8_t> Frame, const TFrameHeader& Header, int32_t Field, int32_t Value)
{
  const int32_t Bit = FieldStart(Header, Field) + GlobalGainAt;
  uint8_t* Side = Frame.data() + Header.SideInfoOffset() + Bit / 8;
  // The 8 bits span two bytes unless they start on a byte's first bit.
  const int32_t Shift = Bit % 8;
  const uint16_t Mask = static_cast<uint16_t>(0xFF00 >> Shift);
  const uint16_t Old = static_cast<uint16_t>((Side[0] << 8) | (Shift ? Side[1] : 0));
  const uint16_t New = static_cast<uint16_t>((Old & ~Mask) | ((static_cast<uint16_t>(Value) << 8) >> Shift));
  Side[0] = static_cast<uint8_t>(New >> 8);
  if (Shift)
    Side[1] = static_cast<uint8_t>(New);
}

bool SideInfoReadable(std::span<const uint8_t> Frame, const TFrameHeader& Header)
{
  if (Frame.size() < static_cast<size_t>(Header.SideInfoOffset() + Header.SideInfoSize) ||
      !FrameCrcHolds(Frame, Header))
    return false;
  const int32_t Switching = IsMpeg1(Header) ? Mpeg1WindowSwitchingAt : Mpeg2WindowSwitchingAt;
  for (int32_t Field = 0; Field < GainFieldCount(Header); ++Field) {
    const int32_t Start = FieldStart(Header, Field);
    if (BitsAt(Frame, Header, Start + BigValuesAt, BigValuesWidth) > MaxBigValues)
      return false;
    if (BitsAt(Frame, Header, Start + Switching, 1) == 1 &&
        BitsAt(Frame, Header, Start + Switching + 1, BlockTypeWidth) == 0)
      return false;
  }
  return true;
}

}  // namespace trimbrook
