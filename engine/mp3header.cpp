#include "mp3header.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using trimbrook::TCutRequest;
using trimbrook::TFrameRange;
using trimbrook::TMp3Source;

namespace {

// HH:MM:SS, with the milliseconds where there are any.
std::string TimeText(double Seconds)
{
  const int64_t Millis = std::llround(Seconds * 1000.0);
  const int64_t Whole = Millis / 1000;
  char Text[48];
  std::snprintf(Text, sizeof Text, "%02lld:%02lld:%02lld", static_cast<long long>(Whole / 3600),
                static_cast<long long>(Whole / 60 % 60), static_cast<long long>(Whole % 60));
  std::string Result = Text;
  if (Millis % 1000 != 0) {
    std::snprintf(Text, sizeof Text, ".%03lld", static_cast<long long>(Millis % 1000));
    Result += Text;
  }
  return Result;
}

// The refusal of a segment from StartSample where the source has no frame,
// in the window's words. The frames can run out before the end the analysis
// measured, where the stream is damaged in between: saying the start lies
// beyond that end would contradict the very times shown.
EMP3Error BeyondEnd(int64_t StartSample, const TMp3Source& Source)
{
  const double Rate = Source.SampleRate();
  const std::string Start = TimeText(static_cast<double>(StartSample) / Rate);
  const std::string End = TimeText(static_cast<double>(Source.SampleCount()) / Rate);
  if (StartSample < Source.SampleCount())
    return EMP3Error(EMP3Error::TKind::FramesRunOut, Source.FileName(),
                     "No audio frame found from segment start " + Start + " on: the audio is damaged before its end (" +
                         End + ")",
                     StartSample);
  return EMP3Error(EMP3Error::TKind::StartPastEnd, Source.FileName(),
                   "Segment start " + Start + " lies beyond the end of the audio (" + End + ")", StartSample);
}

// Runs a cut, wording a start without frames behind it as the window does.
template <typename TCut>
void CutFrom(int64_t StartSample, const TMp3Source& Source, TCut Cut)
{
  try {
    Cut();
  } catch (const EMP3Error& Error) {
    if (Error.Kind() == EMP3Error::TKind::StartPastEnd || Error.Kind() == EMP3Error::TKind::FramesRunOut)
      throw BeyondEnd(StartSample, Source);
    throw;
  }
}

// The number of the first frame that starts at or after Seconds (the
// smallest whole number not below Seconds / seconds per frame), in exact
// integer arithmetic so that times on a frame boundary do not round up.
int64_t FrameNumberAt(int32_t Seconds, const TMp3Source& Source)
{
  return (static_cast<int64_t>(Seconds) * Source.SampleRate() + Source.SamplesPerFrame() - 1) /
         Source.SamplesPerFrame();
}

// Frame numbers count differently in the two kinds of file: in a CBR file
// the first audio frame is frame 1, in a VBR file frame 0. A time thus
// starts a CBR segment with the frame that plays at that time and a VBR
// segment with the next one.
TFrameRange FrameRangeOf(int32_t StartSeconds, int32_t EndSeconds, const TMp3Source& Source)
{
  const int64_t First = FrameNumberAt(StartSeconds, Source);
  const int64_t Last = FrameNumberAt(EndSeconds, Source);
  if (Source.IsVBR())
    return {First, Last};
  const int64_t CbrFirst = std::max<int64_t>(First, 1) - 1;
  return {CbrFirst, std::max(Last - 1, CbrFirst)};
}

}  // namespace

TMP3::TMP3(const std::string& FileName) : FSource(FileName) {}

double TMP3::SecondsPerFrame() const
{
  return static_cast<double>(FSource.SamplesPerFrame()) / FSource.SampleRate();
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
    CutFrom(Request.Start, FSource, [&] { FSource.Cut(Request, TargetName); });
    return true;
  }
  if (Request.Start >= FSource.SampleCount())
    throw BeyondEnd(Request.Start, FSource);
  CutFrom(Request.Start, FSource, [&] { FSource.CutFrames(FrameRangeOf(Low, High, FSource), Request, TargetName); });
  return true;
}
