// TMP3, the window's view of a file in whole seconds, over TMp3Source: its
// analysis in frames and seconds, its segments as the engine's cuts at whole
// seconds, its own frame numbers, and its refusals in the window's words.
#include <gtest/gtest.h>

#include "mp3header.h"
#include "testtools.h"

using trimbrook::TMp3Source;

namespace {

TEST(SecondsLayer, AnalysisInFramesAndSeconds)
{
  const struct {
    const char* Fixture;
    double SecondsPerFrame;
  } Cases[] = {
      {"cbr_info_44k.mp3", 1152.0 / 44100},
      {"vbr_48k.mp3", 1152.0 / 48000},
      {"mpeg2_22k_vbr.mp3", 576.0 / 22050},
      {"tags_both.mp3", 1152.0 / 44100},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fixture);
    TMP3 Mp3(Fixture(Case.Fixture));
    const TMp3Source Source(Fixture(Case.Fixture));
    EXPECT_EQ(Mp3.FileName(), Source.FileName());
    EXPECT_EQ(Mp3.AudioStart(), Source.AudioStart());
    EXPECT_EQ(Mp3.IsVBR(), Source.IsVBR());
    EXPECT_EQ(Mp3.Duration(), Source.Duration());
    EXPECT_EQ(Mp3.Id3v1Size(), Source.Id3v1Size());
    EXPECT_EQ(Mp3.SourceSize(), Source.SourceSize());
    EXPECT_DOUBLE_EQ(Mp3.SecondsPerFrame(), Case.SecondsPerFrame);
    const auto Bytes = ReadAll(Fixture(Case.Fixture));
    const auto Frames = WalkFrames(Bytes, Mp3.AudioStart(), static_cast<int64_t>(Bytes.size()) - Mp3.Id3v1Size());
    ASSERT_GT(Frames.Offsets.size(), 1u);
    EXPECT_EQ(Mp3.FrameLengthAt(Mp3.AudioStart()), Frames.Offsets[1] - Frames.Offsets[0]);
  }
}

// A segment is the engine's cut from one whole second to another, whichever
// comes first; before 0 means 0, and two equal times write nothing. Without
// ReplaceExisting a taken name is refused.
TEST(SecondsLayer, SegmentsAreCutsAtWholeSeconds)
{
  TTempDir Dir;
  for (const char* Name : {"cbr_info_44k.mp3", "tags_both.mp3"}) {
    SCOPED_TRACE(Name);
    TMP3 Mp3(Fixture(Name));
    TMp3Source Source(Fixture(Name));
    const struct {
      int32_t Start, End;
      double From, To;
      bool Tags;
    } Cases[] = {{3, 9, 3, 9, true}, {9, 3, 3, 9, false}, {-4, 2, 0, 2, false}, {5, 999, 5, 999, true}};
    for (const auto& Case : Cases) {
      SCOPED_TRACE(std::to_string(Case.Start) + "-" + std::to_string(Case.End));
      ASSERT_TRUE(Mp3.SaveSegment(Dir / "segment.mp3", Case.Start, Case.End, Case.Tags));
      auto Piece = PieceOf(Source, Case.From, Case.To);
      Piece.IncludeTags = Case.Tags;
      Source.Cut(Piece, Dir / "cut.mp3");
      EXPECT_EQ(ReadAll(Dir / "segment.mp3"), ReadAll(Dir / "cut.mp3"));
    }
    EXPECT_FALSE(Mp3.SaveSegment(Dir / "equal.mp3", 7, 7, true));
    EXPECT_THROW(Mp3.SaveSegment(Dir / "cut.mp3", 0, 5, false, TTargetMode::KeepExisting), ETargetExists);
    EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"cut.mp3", "segment.mp3"}));
  }
}

// The frame numbers of the frames-only layout: Ceil(seconds / seconds per
// frame), counted from 1 in a CBR file and from 0 behind the header frame
// of a VBR file, so the same times begin a CBR segment one frame earlier.
TEST(SecondsLayer, FrameNumbersOfTheTwoKindsOfFile)
{
  struct TCase {
    const char* Fixture;
    int32_t Start, End;
    int64_t FirstFrame, Count;
  };
  const TCase Cases[] = {
      // 10 s at 44.1 kHz: 10 / (1152 / 44100) = 382.8 -> frame 383; 20 s -> 766.
      {"cbr_info_44k.mp3", 10, 20, 382, 384},
      {"vbr_stereo_44k.mp3", 10, 20, 383, 384},
      {"cbr_info_44k.mp3", 0, 10, 0, 383},
      {"vbr_stereo_44k.mp3", 0, 10, 0, 384},
      // 3 s -> 114.8 -> 115; 9 s -> 344.5 -> 345: found without a header frame.
      {"cbr_plain_44k.mp3", 3, 9, 114, 231},
      // At 48 kHz 3 s is exactly frame 125 and 6 s frame 250: no rounding up.
      {"vbr_48k.mp3", 3, 6, 125, 126},
      {"cbr_48k.mp3", 3, 6, 124, 126},
      {"vbr_stereo_44k.mp3", -5, 1, 0, 40},
  };
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Fixture) + " " + std::to_string(Case.Start) + "-" + std::to_string(Case.End));
    TMP3 Mp3(Fixture(Case.Fixture));
    ASSERT_TRUE(Mp3.SaveSegment(Dir / "cut.mp3", Case.Start, Case.End, false, TTargetMode::ReplaceExisting,
                                TCutLayout::FramesOnly));
    TMp3Source Source(Fixture(Case.Fixture));
    trimbrook::TPieceOptions Replace;
    Replace.Mode = TTargetMode::ReplaceExisting;
    Source.CutFrames({Case.FirstFrame, Case.FirstFrame + Case.Count - 1}, Replace, Dir / "frames.mp3");
    EXPECT_EQ(ReadAll(Dir / "cut.mp3"), ReadAll(Dir / "frames.mp3"));
  }
}

// A start the audio does not reach, in either layout: the window tells the
// end of the audio really there (a file cut short counts 30 s in its header
// frame), and, where the frames run out before that end, that the audio is
// damaged rather than that the start lies beyond it.
TEST(SecondsLayer, RefusalsInTheWindowsWords)
{
  TTempDir Dir;
  auto Damaged = ReadAll(Fixture("vbr_stereo_44k.mp3"));
  std::fill(Damaged.begin() + static_cast<std::ptrdiff_t>(Damaged.size() * 2 / 5),
            Damaged.begin() + static_cast<std::ptrdiff_t>(Damaged.size() * 3 / 5), 0);
  WriteAll(Dir / "damaged.mp3", Damaged);
  TMP3 Truncated(Fixture("made_truncated_vbr.mp3"));
  char End[32];
  std::snprintf(End, sizeof End, "00:00:%06.3f", Truncated.Duration());
  TMP3 DamagedMp3(Dir / "damaged.mp3");
  ASSERT_GT(DamagedMp3.Duration(), 29.0);
  const struct {
    TMP3& Mp3;
    int32_t Start, End;
    std::string Message;
  } Cases[] = {
      {Truncated, 20, 30, "Segment start 00:00:20 lies beyond the end of the audio (" + std::string(End) + ")"},
      {DamagedMp3, 29, 30,
       "No audio frame found from segment start 00:00:29 on: the audio is damaged before its end (00:00:30)"},
  };
  for (const auto& Case : Cases) {
    for (const auto Layout : {TCutLayout::SampleExact, TCutLayout::FramesOnly}) {
      SCOPED_TRACE(Case.Message);
      try {
        Case.Mp3.SaveSegment(Dir / "cut.mp3", Case.Start, Case.End, false, TTargetMode::ReplaceExisting, Layout);
        ADD_FAILURE() << "no error";
      } catch (const EMP3Error& Error) {
        EXPECT_EQ(Error.what(), Case.Message);
      }
    }
  }
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"damaged.mp3"});
}

}  // namespace
