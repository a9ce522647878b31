// Gain without re-encoding: the audio frames match mp3gain's byte for byte,
// decode to the source times 2^(N/4), keep a cut sample-exact, fade in
// whole steps at granule boundaries, count what they clamp, and leave frames
// they cannot read as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "decoding.h"
#include "frameheader.h"
#include "gainplan.h"
#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

// lame CBR (joint stereo, mostly mid/side) and VBR, ffmpeg, mono, 32 and 48
// kHz, MPEG-2 and 2.5, frames with a CRC, intensity stereo, tags on both
// ends, a stream that changes its channels, granules at the ends of the range.
const char* const OracleFixtures[] = {"cbr_info_44k.mp3",  "vbr_stereo_44k.mp3",     "vbr_48k.mp3",
                                      "cbr_32k_mono.mp3",  "vbr_mono_44k.mp3",       "ffmpeg_mono_44k.mp3",
                                      "mpeg2_22k_vbr.mp3", "mpeg2_16k_mono.mp3",     "mpeg25_11k_mono.mp3",
                                      "cbr_crc_44k.mp3",   "made_intensity_44k.mp3", "tags_both.mp3",
                                      "id3v2_picture.mp3", "stereo_mono_44k.mp3",    "made_gain_extremes.mp3"};
const int OracleSteps[] = {1, 2, -3, -5};

TEST(Gain, WholeFileMatchesMp3gain)
{
  TTempDir Dir;
  for (const char* Name : OracleFixtures)
    for (const int Steps : OracleSteps) {
      SCOPED_TRACE(std::string(Name) + " " + std::to_string(Steps));
      TMp3Source Source(Fixture(Name));
      TFileGain Gain;
      Gain.Steps = Steps;
      Source.GainFile(Gain, Dir / "ours.mp3");
      const auto Ours = ReadAll(Dir / "ours.mp3");
      EXPECT_TRUE(Ours == Mp3gainApplied(Fixture(Name), Steps, Dir));
      EXPECT_NE(Ours, ReadAll(Fixture(Name)));
      std::filesystem::remove(Dir / "ours.mp3");
    }
}

TEST(Gain, DecodesToTheSourceTimesTheStepFactor)
{
  TTempDir Dir;
  for (const char* Name : {"cbr_info_44k.mp3", "vbr_mono_44k.mp3", "mpeg2_24k_cbr.mp3", "made_intensity_44k.mp3"})
    for (const int Steps : {2, -3}) {
      SCOPED_TRACE(std::string(Name) + " " + std::to_string(Steps));
      TMp3Source Source(Fixture(Name));
      TFileGain Gain;
      Gain.Steps = Steps;
      Source.GainFile(Gain, Dir / "gained.mp3");
      const auto Plain = DecodedFloat(Fixture(Name));
      const auto Gained = DecodedFloat(Dir / "gained.mp3");
      ASSERT_EQ(Gained.size(), Plain.size());
      ASSERT_GT(Plain.size(), 0u);
      const double Factor = std::pow(2.0, Steps / 4.0);
      double Worst = 0;
      for (size_t i = 0; i < Plain.size(); ++i)
        Worst = std::max(Worst, std::abs(Gained[i] - Plain[i] * Factor));
      EXPECT_LT(Worst, 1e-5);
      std::filesystem::remove(Dir / "gained.mp3");
    }
}

struct TPieceCase {
  const char* Fixture;
  double From, To;
  TCutLayout Layout = TCutLayout::SampleExact;
};

// A piece with a gain is the same piece cut from the source with that gain,
// byte for byte: its priming frames take the gain too, so the decoder's state
// at the start is the gained source's.
TEST(Gain, GainedPieceIsThePieceOfTheGainedSource)
{
  TTempDir Dir;
  const TPieceCase Cases[] = {{"cbr_info_44k.mp3", 10, 20},      {"vbr_stereo_44k.mp3", 0, 7},
                              {"mpeg2_low_24k_mono.mp3", 5, 11}, {"cbr_crc_44k.mp3", 3, 999},
                              {"tags_both.mp3", 2, 9},           {"cbr_plain_44k.mp3", 3, 9, TCutLayout::FramesOnly}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fixture);
    TMp3Source Source(Fixture(Case.Fixture));
    TFileGain Whole;
    Whole.Steps = 3;
    Whole.Mode = TTargetMode::ReplaceExisting;
    Source.GainFile(Whole, Dir / "gained.mp3");
    auto Request = PieceOf(Source, Case.From, Case.To);
    Request.Layout = Case.Layout;
    Request.IncludeTags = true;
    TMp3Source(Dir / "gained.mp3").Cut(Request, Dir / "expected.mp3");
    Request.Gain.Steps = 3;
    TGainReport Report;
    Source.Cut(Request, Dir / "piece.mp3", &Report);
    EXPECT_TRUE(ReadAll(Dir / "piece.mp3") == ReadAll(Dir / "expected.mp3"));
    EXPECT_GT(Report.Before.Granules, 0);
    EXPECT_EQ(Report.ClampedGranules, 0);
  }

  // Played gaplessly, the piece is the gained source's samples from its start to its end.
  TMp3Source Source(Fixture("cbr_low_44k.mp3"));
  TFileGain Whole;
  Whole.Steps = -2;
  Whole.Mode = TTargetMode::ReplaceExisting;
  Source.GainFile(Whole, Dir / "gained.mp3");
  auto Request = PieceOf(Source, 2.5, 8);
  Request.Gain.Steps = -2;
  Source.Cut(Request, Dir / "piece.mp3");
  const auto Expected = Decoded(TDecoder::Ffmpeg, Dir / "gained.mp3");
  const auto Played = Decoded(TDecoder::Ffmpeg, Dir / "piece.mp3");
  const auto Start = static_cast<size_t>(Request.Start * 2);
  ASSERT_EQ(Played.size(), static_cast<size_t>((Request.End - Request.Start) * 2));
  EXPECT_EQ(Mismatches(Played, std::span(Expected).subspan(Start, Played.size()), 0), 0u);
}

// The loudness of each granule's slot of the decode, faded against plain,
// in steps: 4 log2 of the ratio of their energies.
std::vector<double> StepsPerSlot(const std::vector<float>& Faded, const std::vector<float>& Plain, int64_t Channels,
                                 int64_t FirstSlotSample)
{
  std::vector<double> Steps;
  const int64_t Values = static_cast<int64_t>(std::min(Faded.size(), Plain.size()));
  for (int64_t From = FirstSlotSample * Channels; From + GranuleSamples * Channels <= Values;
       From += GranuleSamples * Channels) {
    double Up = 0, Down = 0;
    for (int64_t i = From; i < From + GranuleSamples * Channels; ++i) {
      Up += double{Faded[static_cast<size_t>(i)]} * Faded[static_cast<size_t>(i)];
      Down += double{Plain[static_cast<size_t>(i)]} * Plain[static_cast<size_t>(i)];
    }
    Steps.push_back(2 * std::log2(Up / Down));
  }
  return Steps;
}

// Decoded, a fade-in starts 60 dB down and a fade-out ends there; in
// between, where a fade keeps a step over a few granules, the slots of the
// decode play exactly that many 1.5 dB steps down, and the steps come one by
// one, at granule boundaries.
TEST(Gain, FadesFallInStepsAtGranuleBoundaries)
{
  TTempDir Dir;
  TMp3Source Source(Fixture("cbr_info_44k.mp3"));
  auto Request = PieceOf(Source, 4, 24);
  Source.Cut(Request, Dir / "plain.mp3");
  Request.Gain.FadeIn = Source.SampleAt(3);
  Request.Gain.FadeOut = Source.SampleAt(5);
  Source.Cut(Request, Dir / "faded.mp3");
  const auto Plain = DecodedFloat(Dir / "plain.mp3");
  const auto Faded = DecodedFloat(Dir / "faded.mp3");
  ASSERT_EQ(Faded.size(), Plain.size());

  // The piece's samples in slots of the source's untrimmed decode.
  const int64_t Lead = GaplessLead(ReadAll(Fixture("cbr_info_44k.mp3")), Source.AudioStart());
  const int64_t Offset = (GranuleSamples - (Request.Start + Lead) % GranuleSamples) % GranuleSamples;
  const auto Steps = StepsPerSlot(Faded, Plain, 2, Offset);
  ASSERT_GT(Steps.size(), 700u);
  EXPECT_LE(StepsPerSlot(Faded, Plain, 2, 0).front(), -FadeSteps + 0.01);  // the first samples
  EXPECT_LE(Steps.back(), -FadeSteps + 0.01);                              // the last whole slot

  // Each plateau: slots with the same step (to a thousandth) in a row.
  std::vector<int> Plateaus;
  for (size_t i = 0; i < Steps.size(); ++i) {
    const double Whole = std::round(Steps[i]);
    if (std::abs(Steps[i] - Whole) < 1e-3 && (Plateaus.empty() || Plateaus.back() != Whole))
      Plateaus.push_back(static_cast<int>(Whole));
  }
  std::vector<int> Expected;
  for (int Step = -FadeSteps; Step <= 0; ++Step)  // in: up from 60 dB down
    Expected.push_back(Step);
  for (int Step = -1; Step >= -FadeSteps; --Step)  // out: down to 60 dB down
    Expected.push_back(Step);
  EXPECT_EQ(Plateaus, Expected);
  // Between the fades the piece plays as it is.
  const size_t Middle = Steps.size() / 2;
  EXPECT_NEAR(Steps[Middle], 0.0, 1e-6);
}

struct TPlanCase {
  int64_t Start, End, Lead, FadeIn, FadeOut;
  std::vector<std::pair<int64_t, int32_t>> Granules;  // granule, steps
};

// Where each fade's ends lie, for short, long and overlapping fades.
TEST(Gain, FadePlanPutsItsStepsOnGranules)
{
  const TPlanCase Cases[] = {
      // In over 80 granules from granule 10: 40 down there and before, level at 90.
      {10 * 576, 200 * 576, 0, 80 * 576, 0, {{0, -40}, {9, -40}, {10, -40}, {11, -40}, {50, -20}, {89, -1}, {90, 0}}},
      // Out over 80 granules to the end of granule 199: 40 down from 198 on.
      {0, 200 * 576, 0, 0, 80 * 576, {{119, 0}, {120, 0}, {121, -1}, {159, -20}, {197, -40}, {198, -40}, {199, -40}}},
      // The lead moves the granules: sample 0 lies 1105 samples into granule 1.
      {0, 100 * 576, 1105, 576, 0, {{0, -40}, {1, -40}, {2, 0}}},
      // A fade shorter than a granule still takes one granule to rise.
      {576 * 5 + 10, 576 * 50, 0, 5, 0, {{5, -40}, {6, 0}}},
      // Fades longer than the piece take all of it, and overlap: the deeper of the two counts.
      {0, 40 * 576, 0, 1000 * 576, 1000 * 576, {{0, -40}, {10, -30}, {20, -22}, {38, -40}, {39, -40}}},
  };
  for (const auto& Case : Cases) {
    const TGainPlan Plan(2, Case.Start, Case.End, Case.Lead, Case.FadeIn, Case.FadeOut);
    for (const auto& [Granule, Down] : Case.Granules)
      EXPECT_EQ(Plan.StepsOf(Granule), 2 + Down) << "granule " << Granule << " of " << Case.Start << "-" << Case.End;
  }
}

// made_gain_extremes.mp3 has granules at 0, 1, 2, 253, 254 and 255.
TEST(Gain, ClampedGranulesAreCounted)
{
  TTempDir Dir;
  TMp3Source Source(Fixture("made_gain_extremes.mp3"));
  const TGainRange Range = Source.GainRange();
  EXPECT_EQ(Range.SilentGranules, 3);
  EXPECT_EQ(Range.MinGain, 1);
  EXPECT_EQ(Range.MaxGain, 255);
  EXPECT_EQ(Range.HeadroomUp(), 0);
  EXPECT_EQ(Range.HeadroomDown(), 0);
  const auto Bytes = ReadAll(Fixture("made_gain_extremes.mp3"));
  EXPECT_EQ(Range.Granules,
            4 * static_cast<int64_t>(WalkFrames(Bytes, 0, static_cast<int64_t>(Bytes.size())).Offsets.size()));

  const struct {
    int Steps;
    int64_t Clamped;  // 253 and up going up, 2 and down going down; 0 stays as it is
  } Cases[] = {{1, 1}, {3, 3}, {-1, 1}, {-2, 2}, {-5, 2}};
  for (const auto& Case : Cases) {
    TFileGain Gain;
    Gain.Steps = Case.Steps;
    Gain.Mode = TTargetMode::ReplaceExisting;
    const TGainReport Report = Source.GainFile(Gain, Dir / "out.mp3");
    EXPECT_EQ(Report.ClampedGranules, Case.Clamped) << Case.Steps;
    EXPECT_EQ(Report.LargestUnclamped(Case.Steps), 0) << Case.Steps;
    EXPECT_EQ(Report.Before.Granules, Range.Granules);
  }

  // An ordinary file reports how far it could have gone.
  TFileGain Up;
  Up.Steps = 2;
  const TGainReport Report = TMp3Source(Fixture("cbr_plain_44k.mp3")).GainFile(Up, Dir / "plain.mp3");
  EXPECT_EQ(Report.ClampedGranules, 0);
  EXPECT_EQ(Report.LargestUnclamped(2), 255 - Report.Before.MaxGain);
  EXPECT_GT(Report.LargestUnclamped(2), 20);
}

// What the decoders say, without the addresses ffmpeg puts in.
std::string Complaints(const std::string& Path)
{
  return std::regex_replace(DecoderComplaints(Path), std::regex("@ 0x[0-9a-f]+"), "@");
}

// The bytes at which two files of the same length differ.
std::vector<size_t> Differences(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B)
{
  std::vector<size_t> At;
  for (size_t i = 0; i < std::min(A.size(), B.size()); ++i)
    if (A[i] != B[i])
      At.push_back(i);
  return At;
}

// A frame whose CRC fails stays as it is, and is counted; everything that
// is not a frame's gain field or CRC stays as it is in any file.
TEST(Gain, UnreadableFramesAndOtherBytesStayAsTheyAre)
{
  TTempDir Dir;
  const std::string Broken = Fixture("made_bad_crc_44k.mp3");
  TFileGain Gain;
  Gain.Steps = 4;
  const TGainReport Report = TMp3Source(Broken).GainFile(Gain, Dir / "out.mp3");
  EXPECT_EQ(Report.Before.UnreadableFrames, 1);
  const auto Source = ReadAll(Broken);
  const auto Out = ReadAll(Dir / "out.mp3");
  ASSERT_EQ(Out.size(), Source.size());
  const auto Frames = WalkFrames(Source, 0, static_cast<int64_t>(Source.size()));
  const auto Frame = [&](size_t i) { return std::span(Out).subspan(static_cast<size_t>(Frames.Offsets[i]), 417); };
  const auto Was = [&](size_t i) { return std::span(Source).subspan(static_cast<size_t>(Frames.Offsets[i]), 417); };
  EXPECT_TRUE(std::ranges::equal(Frame(6), Was(6)));
  EXPECT_FALSE(std::ranges::equal(Frame(5), Was(5)));
  EXPECT_FALSE(std::ranges::equal(Frame(7), Was(7)));

  for (const char* Name : {"made_junk_after_tag.mp3", "made_zero_tail.mp3", "made_apev2_frames.mp3", "made_lyrics3.mp3",
                           "made_truncated_vbr.mp3", "joined_bitrates.mp3"}) {
    SCOPED_TRACE(Name);
    TMp3Source Mp3(Fixture(Name));
    Gain.Mode = TTargetMode::ReplaceExisting;
    Mp3.GainFile(Gain, Dir / "out.mp3");
    const auto Bytes = ReadAll(Fixture(Name));
    const auto Gained = ReadAll(Dir / "out.mp3");
    ASSERT_EQ(Gained.size(), Bytes.size());
    // Each difference lies in the CRC and side information of a frame.
    const auto Walked = WalkFrames(Bytes, Mp3.AudioStart(), static_cast<int64_t>(Bytes.size()));
    for (const size_t At : Differences(Bytes, Gained)) {
      const auto Next = std::upper_bound(Walked.Offsets.begin(), Walked.Offsets.end(), static_cast<int64_t>(At));
      ASSERT_NE(Next, Walked.Offsets.begin()) << At;
      const auto Header = *DecodeFrameHeader(Bytes.data() + *(Next - 1));
      const int64_t Into = static_cast<int64_t>(At) - *(Next - 1);
      EXPECT_TRUE(Into >= FrameHeaderSize && Into < Header.SideInfoOffset() + Header.SideInfoSize) << At;
    }
    EXPECT_EQ(Complaints(Dir / "out.mp3"), Complaints(Fixture(Name)));
  }
}

// In place, the file is replaced whole, keeps its permission bits, and is
// what mp3gain makes of it; a kept target is never replaced.
TEST(Gain, InPlaceReplacesTheFileWhole)
{
  TTempDir Dir;
  const std::string File = Dir / "song.mp3";
  std::filesystem::copy_file(Fixture("vbr_stereo_44k.mp3"), File);
  std::filesystem::permissions(File, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  TFileGain Gain;
  Gain.Steps = -3;
  {
    TMp3Source Source(File);
    Source.GainFile(Gain, File);
  }
  EXPECT_TRUE(ReadAll(File) == Mp3gainApplied(Fixture("vbr_stereo_44k.mp3"), -3, Dir));
  EXPECT_EQ(std::filesystem::status(File).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"mp3gain.mp3", "song.mp3"}));

  WriteAll(Dir / "kept.mp3", Text("keep"));
  EXPECT_THROW(TMp3Source(File).GainFile(Gain, Dir / "kept.mp3"), ETargetExists);
  EXPECT_EQ(ReadAll(Dir / "kept.mp3"), Text("keep"));
}

}  // namespace
