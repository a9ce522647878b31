/*
 * Handles the bit reservoir, the main data that an MP3 frame takes from the frames before it.
 * TReservoir gathers the main data of the frames given to AddFrame, which must come in stream
 * order, and keeps the last FCapacity bytes. Tail returns the end of that store, and
 * BuildReservoirFrame packs such bytes into a frame of their own.
 */
#include "reservoir.h"

#include <algorithm>

namespace trimbrook {

namespace {

constexpr int32_t Mpeg1MaxMainDataBegin = 511;  // 9 bits
constexpr int32_t Mpeg2MaxMainDataBegin = 255;  // 8 bits

int32_t MainDataStart(const TFrameHeader& Header)
{
  return Header.SideInfoOffset() + Header.SideInfoSize;
}

}  // namespace

int32_t MaxMainDataBegin(const TFrameHeader& Header)
{
  return Header.Version == TMpegVersion::Mpeg1 ? Mpeg1MaxMainDataBegin : Mpeg2MaxMainDataBegin;
}

int32_t MainDataBegin(std::span<const uint8_t> Frame, const TFrameHeader& Header)
{
  const size_t At = static_cast<size_t>(Header.SideInfoOffset());
  if (Frame.size() < At + 2)
    return 0;
  // The 9 bits span two bytes: 0x80 0x80 gives 256 + 1 = 257.
  if (Header.Version == TMpegVersion::Mpeg1)
    return (Frame[At] << 1) | (Frame[At + 1] >> 7);
  return Frame[At];
}

std::span<const uint8_t> MainDataOf(std::span<const uint8_t> Frame, const TFrameHeader& Header)
{
  const size_t Start = static_cast<size_t>(MainDataStart(Header));
  const size_t End = std::min(Frame.size(), static_cast<size_t>(Header.FrameLength));
  return Start < End ? Frame.subspan(Start, End - Start) : std::span<const uint8_t>{};
}

int64_t ReservoirReachInFrames(const TFrameHeader& Header)
{
  // The shortest two-channel frame with a CRC leaves the least room for main
  // data; a stream may switch between one and two channels.
  const int32_t Room =
      std::max(1, MinFrameLength(Header) - FrameHeaderSize - FrameCrcSize - StereoSideInfoSize(Header));
  // Rounded up: a reach of 511 bytes with room for 60 in each frame takes 570 / 60 = 9 frames.
  return (MaxMainDataBegin(Header) + Room - 1) / Room;
}

void TReservoir::AddFrame(std::span<const uint8_t> Frame, const TFrameHeader& Header)
{
  const auto Data = MainDataOf(Frame, Header);
  FBytes.insert(FBytes.end(), Data.begin(), Data.end());
  if (FBytes.size() > FCapacity)
    FBytes.erase(FBytes.begin(), FBytes.end() - static_cast<std::ptrdiff_t>(FCapacity));
}

std::vector<uint8_t> TReservoir::Tail(int32_t Count) const
{
  const size_t Wanted = static_cast<size_t>(std::max(0, Count));
  const size_t Have = std::min(Wanted, FBytes.size());
  // Missing bytes become zeros in front, so the real ones keep their distance from the end: a
  // Count of 5 with 3 bytes held gives two zeros, then the 3.
  std::vector<uint8_t> Bytes(Wanted - Have, 0);
  Bytes.insert(Bytes.end(), FBytes.end() - static_cast<std::ptrdiff_t>(Have), FBytes.end());
  return Bytes;
}

std::vector<uint8_t> BuildReservoirFrame(const uint8_t* Reference, std::span<const uint8_t> Reservoir)
{
  const auto HeaderBytes = SmallestFrameHolding(Reference, static_cast<int32_t>(Reservoir.size()));
  if (!HeaderBytes)
    return {};
  const auto Header = DecodeFrameHeader(HeaderBytes->data());
  std::vector<uint8_t> Frame(static_cast<size_t>(Header->FrameLength), 0);
  std::copy(HeaderBytes->begin(), HeaderBytes->end(), Frame.begin());
  // Placed at the very end of the frame, because main_data_begin counts back from where the next
  // frame's main data starts.
  std::copy(Reservoir.begin(), Reservoir.end(), Frame.end() - static_cast<std::ptrdiff_t>(Reservoir.size()));
  return Frame;
}

}  // namespace trimbrook
