// The analysis of an MP3 file: where its audio begins and ends, what kind of
// stream it is and how long it plays.
#include "mp3header.h"

#include <cstring>
#include <vector>

#include "blockio.h"
#include "framesync.h"

namespace {

constexpr size_t Id3v2HeaderSize = 10;
constexpr char Id3v2Marker[] = "ID3";
constexpr size_t Id3v2SizeField = 6;  // four 7-bit groups, most significant first
constexpr int32_t Id3v1TagSize = 128;
constexpr char Id3v1Marker[] = "TAG";
constexpr size_t SearchBlockSize = 64 * 1024;

int64_t SynchsafeToInt(const uint8_t* Bytes)
{
  int64_t Value = 0;
  for (int i = 0; i < 4; ++i)
    Value = (Value << 7) | (Bytes[i] & 0x7F);
  return Value;
}

} // namespace

TMP3::TMP3(const std::string& FileName) : FFileName(FileName), FSource(FileName, TFileStream::TMode::Read)
{
  FSourceSize = FSource.Size();
  FId3v1Size = ReadId3v1Size();
  FAudioEnd = FSourceSize - FId3v1Size;
  auto First = FindFirstFrame();
  if (!First && FId3v1Size > 0) {
    // Audio bytes can spell "TAG" 128 bytes before the end (a cut may end
    // just so). A tag that leaves no frame in front of it is none.
    FId3v1Size = 0;
    FAudioEnd = FSourceSize;
    First = FindFirstFrame();
  }
  if (!First)
    throw EFileStreamError(StreamReadError);
  FFirstHeader = First->Header;
  FAudioStart = First->Offset;
  ReadHeaderFrame();
  FSecondsPerFrame = FFirstHeader.SecondsPerFrame();
  FDuration = ComputeDuration();
}

int32_t TMP3::ReadId3v1Size()
{
  if (FSourceSize < Id3v1TagSize)
    return 0;
  char Marker[3];
  FSource.Seek(FSourceSize - Id3v1TagSize);
  FSource.ReadExact(Marker, sizeof Marker);
  return std::memcmp(Marker, Id3v1Marker, sizeof Marker) == 0 ? Id3v1TagSize : 0;
}

// The first confirmed frame behind a leading ID3v2 tag, if any. A tag size
// that points past the audio leaves nothing to search.
std::optional<TFrameSpan> TMP3::FindFirstFrame()
{
  uint8_t Tag[Id3v2HeaderSize];
  FSource.Seek(0);
  const size_t Got = FSource.Read(Tag, sizeof Tag);
  int64_t SearchStart = 0;
  if (Got == sizeof Tag && std::memcmp(Tag, Id3v2Marker, 3) == 0)
    SearchStart = SynchsafeToInt(Tag + Id3v2SizeField) + static_cast<int64_t>(Id3v2HeaderSize);

  // The first frame is usually near: a small block keeps the analysis of a
  // big file to a few kilobytes read.
  TBlockReader Reader(FSource, FAudioEnd, SearchBlockSize);
  return FindFrame(Reader, SearchStart, nullptr);
}

void TMP3::ReadHeaderFrame()
{
  const int64_t Available = std::min<int64_t>(FFirstHeader.FrameLength, FAudioEnd - FAudioStart);
  std::vector<uint8_t> Frame(static_cast<size_t>(Available));
  FSource.Seek(FAudioStart);
  FSource.ReadExact(Frame.data(), Frame.size());
  FXing = ReadXingHeader(Frame, FFirstHeader);
  FIsVBR = FXing && !FXing->IsInfo;
  FFirstAudioFrame = FXing ? FAudioStart + FFirstHeader.FrameLength : FAudioStart;

  // A segment's first audio frame may be a reservoir frame of another
  // bitrate than the rest; the frame behind it tells the stream's.
  FAudioHeader = FFirstHeader;
  FSecondAudioFrame = FFirstAudioFrame + FFirstHeader.FrameLength;
  if (const auto First = AudioHeaderAt(FFirstAudioFrame)) {
    FAudioHeader = *First;
    FSecondAudioFrame = FFirstAudioFrame + First->FrameLength;
    if (const auto Second = AudioHeaderAt(FSecondAudioFrame))
      FAudioHeader = *Second;
  }
}

std::optional<TFrameHeader> TMP3::AudioHeaderAt(int64_t Offset)
{
  if (Offset + FrameHeaderSize > FAudioEnd)
    return std::nullopt;
  uint8_t Bytes[FrameHeaderSize];
  FSource.Seek(Offset);
  FSource.ReadExact(Bytes, sizeof Bytes);
  const auto Header = DecodeFrameHeader(Bytes);
  if (!Header || !Header->SameStream(FFirstHeader))
    return std::nullopt;
  return Header;
}

// The header frame's count, unless it cannot be true: 0, or more frames than
// the audio bytes could hold even at the lowest bitrate.
std::optional<int64_t> TMP3::PlausibleFrameCount() const
{
  if (!FXing || !FXing->FrameCount)
    return std::nullopt;
  const int64_t Count = *FXing->FrameCount;
  const int64_t MostFrames = (FAudioEnd - FFirstAudioFrame) / MinFrameLength(FFirstHeader);
  if (Count == 0 || Count > MostFrames)
    return std::nullopt;
  return Count;
}

int64_t TMP3::CountFrames()
{
  TBlockReader Reader(FSource, FAudioEnd);
  TFrameWalker Walker(Reader, FFirstAudioFrame, FFirstHeader);
  int64_t Count = 0;
  while (Walker.Next())
    ++Count;
  return Count;
}

// The header frame's count says it best; a CBR file without one plays its
// audio bytes at its bitrate (the exact mean frame length, padding included);
// a VBR file with a broken count has its frames counted.
double TMP3::ComputeDuration()
{
  if (const auto Count = PlausibleFrameCount())
    return static_cast<double>(*Count) * FSecondsPerFrame;
  if (!FIsVBR)
    return static_cast<double>(FAudioEnd - FFirstAudioFrame) * 8.0 / FAudioHeader.Bitrate;
  return static_cast<double>(CountFrames()) * FSecondsPerFrame;
}

int32_t TMP3::FrameLengthAt(int64_t Offset)
{
  uint8_t Bytes[FrameHeaderSize];
  FSource.Seek(Offset);
  FSource.ReadExact(Bytes, sizeof Bytes);
  const auto Header = DecodeFrameHeader(Bytes);
  if (!Header)
    throw EMP3Error("No valid MPEG audio frame header at offset " + std::to_string(Offset));
  return Header->FrameLength;
}
