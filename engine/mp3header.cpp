#include "mp3header.h"

#include <algorithm>

#include "piecewriter.h"

namespace {

// The number of the first frame that starts at or after Seconds (the
// smallest whole number not below Seconds / seconds per frame), in exact
// integer arithmetic so that times on a frame boundary do not round up.
int64_t FrameNumberAt(int32_t Seconds, const TStreamLayout& Layout)
{
  return (static_cast<int64_t>(Seconds) * Layout.SampleRate() + Layout.SamplesPerFrame() - 1) /
         Layout.SamplesPerFrame();
}

// Frame numbers count differently in the two kinds of file: in a CBR file
// the first audio frame is frame 1, in a VBR file frame 0. A time thus
// starts a CBR segment with the frame that plays at that time and a VBR
// segment with the next one.
TFrameRange FrameRangeOf(int32_t StartSeconds, int32_t EndSeconds, const TStreamLayout& Layout)
{
  const int64_t First = FrameNumberAt(StartSeconds, Layout);
  const int64_t Last = FrameNumberAt(EndSeconds, Layout);
  if (Layout.IsVBR)
    return {First, Last};
  const int64_t CbrFirst = std::max<int64_t>(First, 1) - 1;
  return {CbrFirst, std::max(Last - 1, CbrFirst)};
}

} // namespace

TMP3::TMP3(const std::string& FileName) : FSource(FileName) {}

double TMP3::SecondsPerFrame() const
{
  return FSource.Layout().FirstHeader.SecondsPerFrame();
}

int32_t TMP3::FrameLengthAt(int64_t Offset)
{
  uint8_t Bytes[FrameHeaderSize];
  FSource.FSource.Seek(Offset);
  FSource.FSource.ReadExact(Bytes, sizeof Bytes);
  const auto Header = DecodeFrameHeader(Bytes);
  if (!Header)
    throw EMP3Error("No valid MPEG audio frame header at offset " + std::to_string(Offset));
  return Header->FrameLength;
}

bool TMP3::SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags)
{
  return SaveSegment(TargetName, StartSeconds, EndSeconds, IncludeTags, TTargetMode::ReplaceExisting);
}

bool TMP3::SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags,
                       TTargetMode Mode)
{
  return SaveSegment(TargetName, StartSeconds, EndSeconds, IncludeTags, Mode, TCutLayout::SampleExact);
}

bool TMP3::SaveSegment(const std::string& TargetName, int32_t StartSeconds, int32_t EndSeconds, bool IncludeTags,
                       TTargetMode Mode, TCutLayout Layout)
{
  if (StartSeconds == EndSeconds)
    return false;
  // Times before the start of the file mean its start.
  const int32_t Low = std::max(0, std::min(StartSeconds, EndSeconds));
  const int32_t High = std::max(0, std::max(StartSeconds, EndSeconds));
  TCutRequest Request;
  Request.Start = int64_t{Low} * FSource.SampleRate();
  Request.End = int64_t{High} * FSource.SampleRate();
  Request.Mode = Mode;
  Request.Layout = Layout;
  Request.IncludeTags = IncludeTags;
  if (Layout == TCutLayout::SampleExact) {
    FSource.Cut(Request, TargetName);
    return true;
  }
  const TStreamLayout& Stream = FSource.Layout();
  if (Request.Start >= Stream.SampleCount())
    throw EMP3Error(BeyondEndMessage(Request.Start, Stream));
  FSource.WritePiece(Request, TargetName, [&](TCutSource& Source, TPieceWriter& Piece) {
    WriteWholeFramesPiece(Source, FrameRangeOf(Low, High, Stream), Request.Start, Piece);
  });
  return true;
}
