// Analysis of files made by the real encoders: where the audio starts, the
// kind of stream, the exact seconds per frame and the playing time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

struct TAnalysisCase {
  const char* Fixture;
  bool IsVBR;
  int32_t SamplesPerFrame, SampleRate;
  bool HasHeaderFrame;
  int32_t Id3v1Size;
};

const TAnalysisCase AnalysisCases[] = {
    {"cbr_info_44k.mp3", false, 1152, 44100, true, 0},     {"cbr_plain_44k.mp3", false, 1152, 44100, false, 0},
    {"cbr_48k.mp3", false, 1152, 48000, true, 0},          {"cbr_32k_mono.mp3", false, 1152, 32000, true, 0},
    {"vbr_stereo_44k.mp3", true, 1152, 44100, true, 0},    {"vbr_mono_44k.mp3", true, 1152, 44100, true, 0},
    {"vbr_48k.mp3", true, 1152, 48000, true, 0},           {"mpeg2_22k_vbr.mp3", true, 576, 22050, true, 0},
    {"mpeg2_24k_cbr.mp3", false, 576, 24000, true, 0},     {"mpeg2_16k_mono.mp3", true, 576, 16000, true, 0},
    {"mpeg25_11k_mono.mp3", false, 576, 11025, true, 0},   {"id3v2_picture.mp3", true, 1152, 44100, true, 0},
    {"id3v1.mp3", false, 1152, 44100, true, 128},          {"tags_both.mp3", true, 1152, 44100, true, 128},
    {"vbr_noheader_44k.mp3", true, 1152, 44100, false, 0}, {"joined_bitrates.mp3", true, 1152, 44100, false, 0},
    {"fraction_44k.mp3", false, 1152, 44100, true, 0},     {"stereo_mono_44k.mp3", false, 1152, 44100, false, 0},
};

// Where the first frame must be: right behind the ID3v2 tag, if any.
int64_t TagEnd(const std::vector<uint8_t>& Bytes)
{
  if (Bytes.size() < 10 || Bytes[0] != 'I' || Bytes[1] != 'D' || Bytes[2] != '3')
    return 0;
  return ((Bytes[6] & 0x7F) << 21 | (Bytes[7] & 0x7F) << 14 | (Bytes[8] & 0x7F) << 7 | (Bytes[9] & 0x7F)) + 10;
}

TEST(Analysis, RealEncoderFiles)
{
  for (const auto& Case : AnalysisCases) {
    SCOPED_TRACE(Case.Fixture);
    const auto Bytes = ReadAll(Fixture(Case.Fixture));
    TMp3Source Source(Fixture(Case.Fixture));
    EXPECT_EQ(Source.FileName(), Fixture(Case.Fixture));
    EXPECT_EQ(Source.TagsEnd(), TagEnd(Bytes));
    EXPECT_EQ(Source.AudioStart(), TagEnd(Bytes));
    EXPECT_EQ(Source.IsVBR(), Case.IsVBR);
    EXPECT_EQ(Source.Id3v1Size(), Case.Id3v1Size);
    EXPECT_EQ(Source.SourceSize(), static_cast<int64_t>(Bytes.size()));
    EXPECT_EQ(Source.SamplesPerFrame(), Case.SamplesPerFrame);
    EXPECT_EQ(Source.SampleRate(), Case.SampleRate);

    // The whole file is a clean run of frames from the first one on.
    const auto Frames = WalkFrames(Bytes, Source.AudioStart(), static_cast<int64_t>(Bytes.size()) - Case.Id3v1Size);
    EXPECT_EQ(Frames.End, static_cast<int64_t>(Bytes.size()) - Case.Id3v1Size);
    ASSERT_GT(Frames.Offsets.size(), 2u);
    EXPECT_EQ(Source.FrameLengthAt(Frames.Offsets[1]), Frames.Offsets[2] - Frames.Offsets[1]);
  }
}

// Frame lengths are read where a frame header is, and refused elsewhere.
TEST(Analysis, FrameLengthOnlyWhereAFrameHeaderIs)
{
  TMp3Source Source(Fixture("cbr_info_44k.mp3"));
  const int64_t Inside = Source.AudioStart() + 100;
  try {
    Source.FrameLengthAt(Inside);
    ADD_FAILURE() << "no error";
  } catch (const EMP3Error& Error) {
    EXPECT_EQ(Error.Kind(), EMP3Error::TKind::NoFrameHeader);
    EXPECT_EQ(Error.Position(), Inside);
    EXPECT_EQ(Error.what(), "No valid MPEG audio frame header at offset " + std::to_string(Inside));
  }
  try {
    Source.FrameLengthAt(Source.SourceSize() - 2);
    ADD_FAILURE() << "no error";
  } catch (const EFileStreamError& Error) {
    EXPECT_EQ(Error.Kind(), EFileStreamError::TKind::Read);
    EXPECT_EQ(Error.Offset(), Source.SourceSize());
  }
}

// The playing time is what a gapless decoder plays, to the sample: the
// header frame is no audio, nor are the encoder's delay and padding; a file
// without a header frame plays all its frames.
TEST(Analysis, DurationIsWhatTheDecoderPlays)
{
  for (const auto& Case : AnalysisCases) {
    SCOPED_TRACE(Case.Fixture);
    const TMp3Source Source(Fixture(Case.Fixture));
    EXPECT_EQ(Source.SampleCount(), DecodedSampleCount(Fixture(Case.Fixture)));
    EXPECT_DOUBLE_EQ(Source.Duration(), static_cast<double>(Source.SampleCount()) / Case.SampleRate);
  }
}

// What follows the frames without being audio: tags that tools append, and
// a tail that a download never filled. The file plays what it would play
// without them, to the sample; a cut of all of it carries none of their
// bytes (only an ID3v1 tag, where asked for), and one that starts past the
// end is refused as it would be without them.
TEST(Analysis, WhatFollowsTheFramesIsNoAudio)
{
  struct TTailCase {
    const char* Fixture;
    const char* Plain;  // the same audio without what follows it
    int32_t Id3v1Size;
  };
  const TTailCase Cases[] = {
      {"made_zero_tail.mp3", "cbr_info_44k.mp3", 0},
      {"made_apev2_frames.mp3", "cbr_plain_44k.mp3", 0},
      {"id3v1_apev2.mp3", "id3v1.mp3", 128},
      {"made_lyrics3.mp3", "vbr_stereo_44k.mp3", 128},
  };
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fixture);
    TMp3Source Source(Fixture(Case.Fixture));
    TMp3Source Plain(Fixture(Case.Plain));
    EXPECT_EQ(Source.SampleCount(), DecodedSampleCount(Fixture(Case.Plain)));
    EXPECT_EQ(Source.Id3v1Size(), Case.Id3v1Size);

    for (const auto Layout : {TCutLayout::SampleExact, TCutLayout::FramesOnly}) {
      TCutRequest Whole;
      Whole.Layout = Layout;
      Whole.IncludeTags = true;
      const std::string Target = Dir / "whole.mp3";
      Source.Cut(Whole, Target);
      EXPECT_EQ(DecoderComplaints(Target), "");
      const auto Bytes = ReadAll(Target);
      const auto End = Bytes.end() - Case.Id3v1Size;
      EXPECT_EQ(WalkFrames(Bytes, 0, End - Bytes.begin()).End, End - Bytes.begin());
      if (Layout == TCutLayout::SampleExact) {
        EXPECT_EQ(DecodedSampleCount(Target), Source.SampleCount());
      }
      std::filesystem::remove(Target);
    }

    const auto RefusalOf = [&](TMp3Source& Mp3) {
      TCutRequest PastTheEnd;
      PastTheEnd.Start = Source.SampleCount() + 1;
      try {
        Mp3.Cut(PastTheEnd, Dir / "past.mp3");
      } catch (const EMP3Error& Error) {
        EXPECT_EQ(Error.Kind(), EMP3Error::TKind::StartPastEnd);
        EXPECT_EQ(Error.Position(), PastTheEnd.Start);
        return std::string(Error.what());
      }
      return std::string("no refusal");
    };
    EXPECT_EQ(RefusalOf(Source), RefusalOf(Plain));
  }
  EXPECT_TRUE(Dir.Files().empty());
}

// A named pipe without a writer must not block the analysis.
TEST(Analysis, WhatIsNoFileCannotBeOpened)
{
  TTempDir Dir;
  ASSERT_EQ(::mkfifo((Dir / "pipe.mp3").c_str(), 0600), 0);
  const struct {
    std::string Name, Reason;
    std::error_code SystemError;
  } Cases[] = {
      {Dir / "missing.mp3", "No such file or directory", std::make_error_code(std::errc::no_such_file_or_directory)},
      {Dir.Path().string(), "Is a directory", std::make_error_code(std::errc::is_a_directory)},
      {Dir / "pipe.mp3", "Not a regular file", {}},
  };
  for (const auto& Case : Cases) {
    try {
      TMp3Source Source(Case.Name);
      ADD_FAILURE() << "opened " << Case.Name;
    } catch (const EFileStreamError& Error) {
      EXPECT_EQ(std::string(Error.what()), "Cannot open file \"" + Case.Name + "\". " + Case.Reason);
      EXPECT_EQ(Error.Kind(), EFileStreamError::TKind::Open);
      EXPECT_EQ(Error.FileName(), Case.Name);
      EXPECT_EQ(Error.SystemError(), Case.SystemError);
    }
  }
}

}  // namespace
