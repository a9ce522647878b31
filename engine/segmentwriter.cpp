// TMP3::SaveSegment: copies the whole frames between two times into a new
// file, with the header frame's counts, table of contents and LAME fields
// rewritten for the segment.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "atomicfile.h"
#include "blockio.h"
#include "framecopy.h"
#include "framesync.h"
#include "mp3header.h"
#include "segmentmessages.h"

namespace {

std::filesystem::path PathOf(const std::string& Utf8Name)
{
  return std::filesystem::path(std::u8string(Utf8Name.begin(), Utf8Name.end()));
}

bool FileExists(const std::string& Name)
{
  std::error_code Error;
  return std::filesystem::exists(PathOf(Name), Error);
}

std::string TargetExistsMessage(const std::string& TargetName)
{
  return "File \"" + TargetName + "\" already exists";
}

// The number of the first frame that starts at or after Seconds (the
// smallest whole number not below Seconds / seconds per frame), in exact
// integer arithmetic so that times on a frame boundary do not round up.
int64_t FrameNumberAt(int32_t Seconds, const TFrameHeader& Header)
{
  return (static_cast<int64_t>(Seconds) * Header.SampleRate + Header.SamplesPerFrame - 1) / Header.SamplesPerFrame;
}

} // namespace

std::string BeyondEndMessage(int32_t StartSeconds, double Duration)
{
  char Text[128];
  std::snprintf(Text, sizeof Text, "Segment start %d s lies beyond the end of the audio (%.3f s)",
                static_cast<int>(StartSeconds), Duration);
  return Text;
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
  // Times before the start of the file mean its start; a frame before the
  // first would be bytes of the tag.
  const int32_t Low = std::max(0, std::min(StartSeconds, EndSeconds));
  const int32_t High = std::max(0, std::max(StartSeconds, EndSeconds));
  RefuseSourceAsTarget(TargetName);
  const bool Replace = Mode == TTargetMode::ReplaceExisting;
  if (!Replace && FileExists(TargetName))
    throw ETargetExists(TargetExistsMessage(TargetName));

  TAtomicFile Target(TargetName);
  if (Layout == TCutLayout::SampleExact)
    WriteSampleExactSegment(Target, Low, High, IncludeTags);
  else
    WriteSegment(Target, FrameRangeOf(Low, High), Low, IncludeTags);
  FSource.CheckUnchanged(FFileName);
  if (!Target.Commit(Replace))
    throw ETargetExists(TargetExistsMessage(TargetName));
  return true;
}

// Frame numbers count differently in the two kinds of file: in a CBR file
// the first audio frame is frame 1, in a VBR file frame 0. A time thus
// starts a CBR segment with the frame that plays at that time and a VBR
// segment with the next one.
TMP3::TFrameRange TMP3::FrameRangeOf(int32_t StartSeconds, int32_t EndSeconds) const
{
  const int64_t First = FrameNumberAt(StartSeconds, FFirstHeader);
  const int64_t Last = FrameNumberAt(EndSeconds, FFirstHeader);
  if (FIsVBR)
    return {First, Last};
  const int64_t CbrFirst = std::max<int64_t>(First, 1) - 1;
  return {CbrFirst, std::max(Last - 1, CbrFirst)};
}

void TMP3::RefuseSourceAsTarget(const std::string& TargetName) const
{
  std::error_code Error;
  if (std::filesystem::equivalent(PathOf(FFileName), PathOf(TargetName), Error))
    throw EMP3Error("Cannot create file \"" + TargetName + "\". It is the file being cut");
}

// A CBR frame far into the file is found without walking to it: its offset
// at the exact mean frame length is within a frame of the real one, and the
// first confirmed frame from half a frame before that is it. So the cost of a
// cut does not grow with its position. The estimate counts from the second
// audio frame, since the first may be a reservoir frame of another length.
// A VBR file has to be walked.
std::optional<TFrameWalker> TMP3::WalkerAtFrame(TBlockReader& Reader, int64_t Index) const
{
  if (FIsVBR || Index == 0) {
    TFrameWalker Walker(Reader, FFirstAudioFrame, FFirstHeader);
    for (int64_t Skipped = 0; Skipped < Index; ++Skipped)
      if (!Walker.Next())
        return std::nullopt;
    return Walker;
  }
  const double MeanLength = static_cast<double>(FAudioHeader.Bitrate) / 8.0 * FSecondsPerFrame;
  const double Estimate = static_cast<double>(FSecondAudioFrame) + (static_cast<double>(Index) - 1.5) * MeanLength;
  const auto Found = FindFrame(Reader, std::max(FFirstAudioFrame, static_cast<int64_t>(Estimate)), &FFirstHeader);
  if (!Found)
    return std::nullopt;
  return TFrameWalker(Reader, Found->Offset, FFirstHeader);
}

std::vector<uint8_t> TMP3::ReadHeaderFrameBytes()
{
  if (!FXing)
    return {};
  std::vector<uint8_t> Frame(static_cast<size_t>(FFirstHeader.FrameLength));
  FSource.Seek(FAudioStart);
  FSource.ReadExact(Frame.data(), Frame.size());
  return Frame;
}

void TMP3::WriteSegment(TAtomicFile& Target, const TFrameRange& Range, int32_t StartSeconds, bool IncludeTags)
{
  TBlockReader Reader(FSource, FAudioEnd);
  auto Walker = WalkerAtFrame(Reader, Range.First);
  if (!Walker)
    throw EMP3Error(BeyondEndMessage(StartSeconds, FDuration));

  TBlockWriter Writer(Target.Stream());
  if (IncludeTags && FAudioStart > 0)
    CopyBytes(FSource, 0, FAudioStart, Writer);
  // The header frame goes first as it is, and is patched once the frames
  // behind it are known.
  const int64_t HeaderFramePosition = Writer.Position();
  std::vector<uint8_t> HeaderFrame = ReadHeaderFrameBytes();
  Writer.Write(HeaderFrame);
  const TCopiedFrames Copied = CopyFrames(*Walker, Reader, Range.Last - Range.First + 1, Writer);
  if (Copied.Count() == 0)
    throw EMP3Error(BeyondEndMessage(StartSeconds, FDuration));
  if (IncludeTags && FId3v1Size > 0)
    CopyBytes(FSource, FSourceSize - FId3v1Size, FId3v1Size, Writer);
  Writer.Flush();

  if (FXing) {
    TXingUpdate Update = HeaderFrameCounts(Copied, static_cast<int64_t>(HeaderFrame.size()));
    Update.KeepEncoderDelay = Copied.FirstOffset == FFirstAudioFrame;
    Update.KeepEncoderPadding = Copied.EndsWithLastFrame;
    PatchXingHeader(HeaderFrame, *FXing, Update);
    Target.Stream().Seek(HeaderFramePosition);
    Target.Stream().WriteExact(HeaderFrame.data(), HeaderFrame.size());
  }
}
