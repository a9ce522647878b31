#include "piecewriter.h"

#include <cmath>
#include <cstdio>

#include "id3v2length.h"

namespace {

constexpr int64_t MaxEditedTagsSize = 64 * 1024 * 1024;

} // namespace

THeaderFrame SourceHeaderFrame(TCutSource& Source)
{
  const TStreamLayout& Layout = Source.Layout;
  if (!Layout.Xing)
    return {};
  THeaderFrame Frame{std::vector<uint8_t>(static_cast<size_t>(Layout.FirstHeader.FrameLength)), Layout.Xing};
  Source.Stream.Seek(Layout.AudioStart);
  Source.Stream.ReadExact(Frame.Bytes.data(), Frame.Bytes.size());
  return Frame;
}

THeaderFrame BuiltHeaderFrame(const uint8_t* Reference, bool IsVBR)
{
  THeaderFrame Built;
  Built.Bytes = BuildXingHeaderFrame(Reference, !IsVBR);
  if (!Built.Bytes.empty())
    Built.Xing = ReadXingHeader(Built.Bytes, *DecodeFrameHeader(Built.Bytes.data()));
  if (!Built.Xing)
    throw EMP3Error("No header frame can be made for this kind of stream");
  return Built;
}

TPieceWriter::TPieceWriter(TCutSource& Source, const TCutRequest& Request, TFileStream& Target)
    : FSource(Source), FRequest(Request), FTarget(Target), FWriter(Target)
{
}

void TPieceWriter::BeginAudio(THeaderFrame HeaderFrame, int64_t PlayedSamples)
{
  if (FRequest.Id3v2Tag)
    FWriter.Write(*FRequest.Id3v2Tag);
  else if (FRequest.IncludeTags && FSource.Layout.TagsEnd > 0)
    WriteSourceTags(PlayedSamples);
  FHeaderFrame = std::move(HeaderFrame);
  FHeaderFramePosition = FWriter.Position();
  FWriter.Write(FHeaderFrame.Bytes);
}

void TPieceWriter::WriteSourceTags(int64_t PlayedSamples)
{
  const int64_t Size = FSource.Layout.TagsEnd;
  // Tags are edited in memory; tags larger than any real picture wants are
  // copied as they are.
  if (Size > MaxEditedTagsSize) {
    CopyBytes(FSource.Stream, 0, Size, FWriter);
    return;
  }
  std::vector<uint8_t> Tags(static_cast<size_t>(Size));
  FSource.Stream.Seek(0);
  FSource.Stream.ReadExact(Tags.data(), Tags.size());
  const int64_t Milliseconds =
      std::llround(static_cast<double>(PlayedSamples) * 1000.0 / FSource.Layout.SampleRate());
  FWriter.Write(WithPlayingTime(Tags, Milliseconds));
}

void TPieceWriter::Finish(const TCopiedFrames& Copied, TXingUpdate Update)
{
  const TStreamLayout& Layout = FSource.Layout;
  if (FRequest.IncludeTags && Layout.Id3v1Size > 0)
    CopyBytes(FSource.Stream, Layout.SourceSize - Layout.Id3v1Size, Layout.Id3v1Size, FWriter);
  FWriter.Flush();
  FSize = FWriter.Position();
  if (!FHeaderFrame.Xing)
    return;

  const TXingUpdate Counts = HeaderFrameCounts(Copied, static_cast<int64_t>(FHeaderFrame.Bytes.size()));
  Update.FrameCount = Counts.FrameCount;
  Update.ByteCount = Counts.ByteCount;
  Update.Toc = Counts.Toc;
  Update.MusicCrc = Counts.MusicCrc;
  PatchXingHeader(FHeaderFrame.Bytes, *FHeaderFrame.Xing, Update);
  FTarget.Seek(FHeaderFramePosition);
  FTarget.WriteExact(FHeaderFrame.Bytes.data(), FHeaderFrame.Bytes.size());
}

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

} // namespace

std::string BeyondEndMessage(int64_t StartSample, const TStreamLayout& Layout)
{
  const double Rate = Layout.SampleRate();
  const std::string Start = TimeText(static_cast<double>(StartSample) / Rate);
  const std::string End = TimeText(static_cast<double>(Layout.SampleCount()) / Rate);
  // The frames can run out before the end the analysis measured, where the
  // stream is damaged in between: saying the start lies beyond that end
  // would contradict the very times shown.
  if (StartSample < Layout.SampleCount())
    return "No audio frame found from segment start " + Start + " on: the audio is damaged before its end (" + End +
           ")";
  return "Segment start " + Start + " lies beyond the end of the audio (" + End + ")";
}
