// Plans written as cue sheets and track lists, and read back: the same
// pieces, to the nearest CD frame from a sheet and to the sample from a
// list.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cuesheet.h"
#include "cuewriter.h"
#include "pregap.h"
#include "tracklist.h"
#include "tracklistwriter.h"

namespace {

// Rounds to the nearest sample with llround instead of cutting off, so decimal times land where
// they are meant: 6.40002 s at 48000 is 307200.96 and becomes sample 307201.
TSourceClock ClockAt(int32_t Rate, int64_t SampleCount)
{
  return {Rate, SampleCount, [Rate](double Seconds) { return std::llround(Seconds * Rate); }};
}

struct TPlanCase {
  const char* Name;
  int32_t Rate;
  std::vector<std::pair<double, double>> Seconds;  // each piece's stretch
  std::optional<TPregapMode> Pregap;               // applied to a plan that starts later
  // Set where one piece ends before the next starts. A cue sheet gives only starts, so the sheet
  // test skips comparing ends for such a case and expects a note instead.
  bool Gaps = false;                               // the plan leaves audio out
};

// Neighbouring pieces share a boundary because the end of one and the start of the next are the
// same number of seconds put through the same clock. The second title carries quotes, a backslash
// and a non-ASCII letter to try the escaping, and the third piece has a performer of its own.
TSplitPlan PlanOf(const TPlanCase& Case, const TSourceClock& Clock)
{
  TSplitPlan Plan;
  Plan.Album = {"Glides & \"Pauses\"", "Tone Quintet", "2021", "Ambient", ""};
  for (size_t i = 0; i < Case.Seconds.size(); ++i)
    Plan.Pieces.push_back({Clock.SampleAt(Case.Seconds[i].first), Clock.SampleAt(Case.Seconds[i].second),
                           "Track " + std::to_string(i + 1) + (i == 1 ? " \u00e4 \"quoted\"\\" : ""),
                           i == 2 ? "Guest" : "Tone Quintet"});
  // Comes after all pieces are in place, since the pregap is whatever lies before the first
  // piece's start.
  if (Case.Pregap)
    ApplyPregap(Plan, *Case.Pregap);
  return Plan;
}

const TPlanCase Cases[] = {
    {"in a row", 44100, {{0, 6.4}, {6.4, 13.8}, {13.8, 30.6}}, {}},
    {"odd samples", 48000, {{0, 6.40002}, {6.40002, 13.123456}, {13.123456, 30.6}}, {}},
    {"a rate that is no multiple of 75", 32000, {{0, 1.1}, {1.1, 2.2}, {2.2, 4}}, {}},
    {"past 99 minutes", 44100, {{0, 3000}, {3000, 6000.5}, {6000.5, 7200}}, {}},
    {"the pregap joined", 44100, {{2, 10}, {10, 20}, {20, 30}}, TPregapMode::First},
    {"the pregap a piece", 22050, {{2, 10}, {10, 20}, {20, 30}}, TPregapMode::Own},
    {"the pregap dropped", 44100, {{2, 10}, {10, 20}, {20, 30}}, TPregapMode::Drop},
    {"gaps between the pieces", 44100, {{0, 5}, {6, 10}, {12, 30}}, {}, true},
};

std::vector<std::pair<int64_t, int64_t>> Stretches(const TSplitPlan& Plan)
{
  std::vector<std::pair<int64_t, int64_t>> Result;
  for (const auto& Piece : Plan.Pieces)
    Result.emplace_back(Piece.Start, Piece.End);
  return Result;
}

TEST(PlanFiles, ATrackListReadBackGivesTheSamePiecesToTheSample)
{
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The source ends where the last piece does, so a last piece read back without an end of its
    // own still has to match: 30.6 s at 44100 gives 1349460 samples.
    const auto Clock = ClockAt(Case.Rate, std::llround(Case.Seconds.back().second * Case.Rate));
    const TSplitPlan Plan = PlanOf(Case, Clock);
    const TListText Text = TrackListText(Plan, Clock);
    const TTrackList List = ParseTrackList(Text.Text, "plan.txt");
    TSplitPlan Read = PlanFromTrackList(List.Tracks, "plan.txt", Clock);
    // The plan read back gets the same pregap treatment as the one written. The cases without a
    // mode start at 0 and have no pregap, so the fallback changes nothing for them.
    ApplyPregap(Read, Case.Pregap.value_or(TPregapMode::First));
    // Compares ends as well as starts, for the case with gaps too, so the list has to carry the
    // end of a piece that stops before the next begins.
    EXPECT_EQ(Stretches(Read), Stretches(Plan)) << Text.Text;
    for (size_t i = 0; i < Plan.Pieces.size(); ++i) {
      EXPECT_EQ(Read.Pieces[i].Title, Plan.Pieces[i].Title) << i;
      EXPECT_EQ(Read.Pieces[i].Performer, Plan.Pieces[i].Performer) << i;
    }
    EXPECT_TRUE(List.Skipped.empty());
  }
}

TEST(PlanFiles, ACueSheetReadBackGivesTheSamePiecesToTheCdFrame)
{
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const auto Clock = ClockAt(Case.Rate, std::llround(Case.Seconds.back().second * Case.Rate));
    const TSplitPlan Plan = PlanOf(Case, Clock);
    const TCueText Cue = CueSheetText(Plan, "source \"x\".mp3", Clock);
    const TCueSheet Sheet = ParseCueSheet(Cue.Text, "plan.cue");
    TSplitPlan Read = PlanFromCueSheet(Sheet, "plan.cue", Clock);
    ApplyPregap(Read, Case.Pregap.value_or(TPregapMode::First));
    ASSERT_EQ(Read.Pieces.size(), Plan.Pieces.size()) << Cue.Text;
    // A CD frame is a 75th of a second, so rounding to one moves a point by at most half of that:
    // 294 samples at 44100. The extra sample covers rates that do not divide evenly, such as
    // 32000, where half a frame is 213.3 samples and the limit is 214.
    const int64_t HalfFrame = Case.Rate / 150 + 1;
    for (size_t i = 0; i < Plan.Pieces.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(Read.Pieces[i].Start, Plan.Pieces[i].Start, HalfFrame);
      if (!Case.Gaps) {
        EXPECT_NEAR(Read.Pieces[i].End, Plan.Pieces[i].End, HalfFrame);
      }
      EXPECT_EQ(Read.Pieces[i].Performer, Plan.Pieces[i].Performer);
    }
    // The plan has one piece more than the case lists only when the pregap became a piece, which
    // shifts the second track from index 1 to 1 + 4 - 3 = 2.
    const size_t Second = 1 + Plan.Pieces.size() - Case.Seconds.size();  // behind a pregap of its own
    // Double quotes come back as single ones and the backslash at the end is gone, so the title
    // differs from the plan's, unlike in the track list test.
    EXPECT_EQ(Read.Pieces[Second].Title, "Track 2 \u00e4 'quoted'");
    EXPECT_EQ(Sheet.Title, "Glides & 'Pauses'");
    EXPECT_EQ(Sheet.Performer, "Tone Quintet");
    EXPECT_EQ(Sheet.Date, "2021");
    EXPECT_EQ(Sheet.FileNames, std::vector<std::string>{"source 'x'.mp3"});
    EXPECT_EQ(Cue.Notes.empty(), !Case.Gaps) << Cue.Text;
  }
}

// Minutes run on past 99 as minutes; starts closer than a CD frame cannot
// be told apart and are refused.
TEST(PlanFiles, CueTimesRunPast99MinutesAndStayApart)
{
  EXPECT_EQ(CueTime(0, 44100), "00:00:00");
  EXPECT_EQ(CueTime(44100 * 6000 + 588 * 30, 44100), "100:00:30");
  // At 48000 a frame is 640 samples. 319 samples past frame 74 is just under half a frame and
  // stays there; in the next check 320 is exactly half, rounds up to frame 75 and carries into the
  // next minute.
  EXPECT_EQ(CueTime(48000 * (7 * 3600 + 59) + 640 * 74 + 319, 48000), "420:59:74");
  EXPECT_EQ(CueTime(48000 * 59 + 640 * 74 + 320, 48000), "01:00:00");
  const auto Clock = ClockAt(44100, 44100 * 10);
  TSplitPlan Close;
  // The starts at samples 0 and 100 both round to frame 0, as half a frame is 294 samples.
  Close.Pieces = {{0, 100, {}, {}}, {100, 44100 * 10, {}, {}}};
  EXPECT_THROW(CueSheetText(Close, "a.mp3", Clock), std::runtime_error);
}

// Every sample written as a time is read back as itself, with as few
// decimals as that takes.
TEST(PlanFiles, ListTimesGiveTheirSampleBack)
{
  EXPECT_EQ(ExactTime(44100 * 6 + 17640, ClockAt(44100, 0)), "0:00:06.4");
  EXPECT_EQ(ExactTime(44100 * 3723, ClockAt(44100, 0)), "1:02:03");
  // The fixed seed gives the same samples in each run, so a failure can be repeated.
  std::mt19937_64 Random(20);
  for (const int32_t Rate : {8000, 11025, 22050, 32000, 44100, 48000}) {
    const auto Clock = ClockAt(Rate, 0);
    for (int i = 0; i < 2000; ++i) {
      // The range is 100 hours, which at 48000 is over 17 thousand million samples. The product
      // has to be worked out in 64 bits, as it would overflow 32.
      const int64_t Sample = static_cast<int64_t>(Random() % (int64_t{Rate} * 100 * 3600));
      const std::string Text = ExactTime(Sample, Clock);
      ASSERT_EQ(Clock.SampleAt(ParseCutTime(Text).Seconds), Sample) << Text << " at " << Rate;
    }
  }
}

}  // namespace
