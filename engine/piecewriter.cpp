/*
 * Writes what surrounds the audio frames of a piece. BeginAudio has to come first: it puts out the
 * front tags and the header frame and notes where that frame lies. The layout then sends its
 * frames through Writer(), and Finish adds the closing tag and goes back to the noted position to
 * fill the header frame in. Size() is 0 until Finish has run.
 */
#include "piecewriter.h"

#include <cmath>
#include <cstdio>

#include "id3v2length.h"

namespace trimbrook {

namespace {

// In bytes, 67108864 in all; a larger block of tags is not loaded into memory.
constexpr int64_t MaxEditedTagsSize = 64 * 1024 * 1024;

}  // namespace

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

THeaderFrame BuiltHeaderFrame(const TCutSource& Source, const uint8_t* Reference)
{
  THeaderFrame Built;
  Built.Bytes = BuildXingHeaderFrame(Reference, !Source.Layout.IsVBR);
  // The new frame is parsed like one from the source, because Finish fills in only a frame that
  // has its Xing value. An empty frame leaves Xing unset and ends in the exception below.
  if (!Built.Bytes.empty())
    Built.Xing = ReadXingHeader(Built.Bytes, *DecodeFrameHeader(Built.Bytes.data()));
  if (!Built.Xing)
    throw EMP3Error(EMP3Error::TKind::Unsupported, Source.Stream.Name(),
                    "No header frame can be made for this kind of stream");
  return Built;
}

TPieceWriter::TPieceWriter(TCutSource& Source, const TPieceTags& Tags, TFileStream& Target, TFrameGain* Gain)
    : FSource(Source), FTags(Tags), FTarget(Target), FWriter(Target), FGain(Gain)
{
}

void TPieceWriter::BeginAudio(THeaderFrame HeaderFrame, int64_t PlayedSamples)
{
  // A tag made for the piece wins over the source's; with neither, the header frame comes first.
  if (FTags.Own)
    FWriter.Write(*FTags.Own);
  else if (FTags.Source && FSource.Layout.TagsEnd > 0)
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
    // Any playing time in these tags stays the source's.
    CopyBytes(FSource.Stream, 0, Size, FWriter);
    return;
  }
  std::vector<uint8_t> Tags(static_cast<size_t>(Size));
  FSource.Stream.Seek(0);
  FSource.Stream.ReadExact(Tags.data(), Tags.size());
  // For example, 882000 samples at 44100 Hz give 20000 ms.
  const int64_t Milliseconds = std::llround(static_cast<double>(PlayedSamples) * 1000.0 / FSource.Layout.SampleRate());
  FWriter.Write(WithPlayingTime(Tags, Milliseconds));
}

void TPieceWriter::Finish(const TCopiedFrames& Copied, TXingUpdate Update)
{
  const TStreamLayout& Layout = FSource.Layout;
  if (FTags.Source && Layout.Id3v1Size > 0)
    CopyBytes(FSource.Stream, Layout.SourceSize - Layout.Id3v1Size, Layout.Id3v1Size, FWriter);
  // The buffered bytes must reach the target before the Seek below moves it. The size is taken
  // here because the header frame is rewritten in place and adds nothing.
  FWriter.Flush();
  FSize = FWriter.Position();
  if (!FHeaderFrame.Xing)
    return;

  const TXingUpdate Counts = HeaderFrameCounts(Copied, static_cast<int64_t>(FHeaderFrame.Bytes.size()));
  // These four fields replace whatever the caller set; the rest of Update, such as delay and
  // padding, passes through.
  Update.FrameCount = Counts.FrameCount;
  Update.ByteCount = Counts.ByteCount;
  Update.Toc = Counts.Toc;
  Update.MusicCrc = Counts.MusicCrc;
  PatchXingHeader(FHeaderFrame.Bytes, *FHeaderFrame.Xing, Update);
  FTarget.Seek(FHeaderFramePosition);
  FTarget.WriteExact(FHeaderFrame.Bytes.data(), FHeaderFrame.Bytes.size());
}

namespace {

// Seconds, to the millisecond: "19.500 s".
std::string SecondsText(int64_t Sample, int32_t SampleRate)
{
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.3f s", static_cast<double>(Sample) / SampleRate);
  return Text;
}

}  // namespace

// The frames can run out before the end the analysis measured, where the
// stream is damaged in between: saying the start lies beyond that end would
// contradict the very positions shown.
EMP3Error NoFramesFrom(int64_t StartSample, const TStreamLayout& Layout, const std::string& FileName)
{
  const std::string Start = SecondsText(StartSample, Layout.SampleRate());
  const std::string End = SecondsText(Layout.SampleCount(), Layout.SampleRate());
  // With 30 s of audio, a start at 29 s gives FramesRunOut and one at 30 s StartPastEnd.
  if (StartSample < Layout.SampleCount())
    return EMP3Error(EMP3Error::TKind::FramesRunOut, FileName,
                     "No audio frame follows the piece's start at " + Start +
                         ": the audio is damaged before its end (" + End + ")",
                     StartSample);
  return EMP3Error(EMP3Error::TKind::StartPastEnd, FileName,
                   "The piece starts at " + Start + ", at or past the end of the audio (" + End + ")", StartSample);
}

}  // namespace trimbrook
