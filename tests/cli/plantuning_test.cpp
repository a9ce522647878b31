// Tuning a plan: split points snapped to silences, short pieces joined,
// the longest silences chosen, silence kept on the pieces' ends, and the
// pregap of track 1.
#include <gtest/gtest.h>

#include <cmath>

#include "minlength.h"
#include "pregap.h"
#include "silencesnap.h"
#include "splitplan.h"

namespace {

constexpr int32_t Rate = 1000;  // a sample a millisecond keeps the cases readable

using TStretches = std::vector<std::pair<int64_t, int64_t>>;

TSourceClock ClockOf(int64_t SampleCount)
{
  return {Rate, SampleCount, [](double Seconds) { return std::llround(Seconds * Rate); }};
}

// Leaves titles and performers empty, as these tests compare stretches and messages only.
TSplitPlan PlanOf(const TStretches& Stretches)
{
  TSplitPlan Plan;
  for (const auto& [Start, End] : Stretches)
    Plan.Pieces.push_back({Start, End, {}, {}});
  return Plan;
}

TStretches StretchesOf(const TSplitPlan& Plan)
{
  TStretches Result;
  for (const auto& Piece : Plan.Pieces)
    Result.emplace_back(Piece.Start, Piece.End);
  return Result;
}

// Puts a line break behind each message, so one search covers them all and a comparison with the
// whole text also shows that there is no further message.
std::string Joined(const std::vector<std::string>& Lines)
{
  std::string Text;
  for (const auto& Line : Lines)
    Text += Line + "\n";
  return Text;
}

TEST(PlanTuning, SplitPointsSnapToTheMiddleOfTheNearestSilence)
{
  // The middles are 5200, 12600 and 18600. A point at 9000 lies 3800 from the first and 3600 from
  // the second, so it goes to 12600. A point at 5300 cannot go to 5200 once the point before it
  // has moved there, as the piece between them would be empty.
  const std::vector<TSilence> Silences{{4000, 6400}, {11400, 13800}, {17400, 19800}};
  const struct {
    const char* Name;
    TStretches Plan;
    int64_t Window;
    TStretches Snapped;
    const char* Said;
  } Cases[] = {
      {"into the pauses, from either side",
       {{0, 6900}, {6900, 12000}, {12000, 30000}},
       5000,
       {{0, 5200}, {5200, 12600}, {12600, 30000}},
       "The start of piece 2 moves from 0:00:06.900 to 0:00:05.200, the middle of the silence from 0:00:04.000 to "
       "0:00:06.400"},
      {"none within the window",
       {{0, 8000}, {8000, 30000}},
       1000,
       {{0, 8000}, {8000, 30000}},
       "The start of piece 2 stays at 0:00:08.000: no silence within 0:00:01.000"},
      {"the nearer of two",
       {{0, 9000}, {9000, 30000}},
       5000,
       {{0, 12600}, {12600, 30000}},
       "moves from 0:00:09.000 to 0:00:12.600"},
      {"ends and starts of pieces apart move apart",
       {{0, 3900}, {6500, 30000}},
       5000,
       {{0, 5200}, {5200, 30000}},
       "The end of piece 1 moves"},
      {"never onto or past the point next to it",
       {{0, 5000}, {5000, 5300}, {5300, 30000}},
       5000,
       {{0, 5200}, {5200, 5300}, {5300, 30000}},
       "The start of piece 3 stays at 0:00:05.300: the silence from 0:00:04.000 to 0:00:06.400 lies beyond"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TSplitPlan Plan = PlanOf(Case.Plan);
    // The plan is changed in place and the messages come back separately. A case can produce
    // several, so only the one it names is looked for.
    const std::string Said = Joined(SnapToSilences(Plan, Silences, Case.Window, ClockOf(30000)));
    EXPECT_EQ(StretchesOf(Plan), Case.Snapped);
    EXPECT_NE(Said.find(Case.Said), std::string::npos) << Said;
  }
}

TEST(PlanTuning, ShortPiecesJoinTheirNeighbour)
{
  // With a minimum of 3000, the pieces 7000 to 7500 and 7500 to 8000 join the first piece one
  // after the other, which makes two messages. In the last case the join also takes in the gap
  // from 500 to 600, and the 900 left is still too short but has no neighbour.
  const struct {
    TStretches Plan;
    TStretches Joined;
    size_t Said;
  } Cases[] = {
      {{{0, 7000}, {7000, 14000}, {14000, 15000}}, {{0, 7000}, {7000, 15000}}, 1},  // the rest of --every
      {{{0, 500}, {500, 7000}, {7000, 15000}}, {{0, 7000}, {7000, 15000}}, 1},      // the first joins the next
      {{{0, 7000}, {7000, 7500}, {7500, 8000}, {8000, 15000}}, {{0, 8000}, {8000, 15000}}, 2},
      {{{0, 500}, {600, 900}}, {{0, 900}}, 1},  // one is left, however short
  };
  for (const auto& Case : Cases) {
    TSplitPlan Plan = PlanOf(Case.Plan);
    // The minimum is in samples, and the rate turns lengths into times for the messages: 3000 at
    // this rate reads 0:00:03.000.
    const auto Said = JoinShortPieces(Plan, 3000, Rate);
    EXPECT_EQ(StretchesOf(Plan), Case.Joined);
    EXPECT_EQ(Said.size(), Case.Said) << Joined(Said);
  }
  TSplitPlan Plan = PlanOf({{0, 7000}, {7000, 8000}});
  EXPECT_EQ(Joined(JoinShortPieces(Plan, 3000, Rate)),
            "Piece 2 (0:00:01.000 long) joins piece 1: it is shorter than --min-length 0:00:03.000\n");
}

TEST(PlanTuning, SilencesChosenAndKeptOnThePiecesEnds)
{
  // The first and last silences touch the ends of the audio and the three between them can split
  // it. The two of 2400 are the longest, and their middles are 5200 and 18600.
  const std::vector<TSilence> Silences{{0, 500}, {4000, 6400}, {11400, 11900}, {17400, 19800}, {29000, 30000}};
  const auto Clock = ClockOf(30000);
  EXPECT_EQ(StretchesOf(PlanAtSilences(LongestSilences(Silences, 2, Clock), {}, Clock)),
            (TStretches{{0, 5200}, {5200, 18600}, {18600, 30000}}));
  // Asking for nine yields the three inner silences and so four pieces: a silence at either end of
  // the audio gives no split point.
  EXPECT_EQ(StretchesOf(PlanAtSilences(LongestSilences(Silences, 9, Clock), {}, Clock)).size(), 4u);
  // Up to 400 ms of each silence kept; half of one that is shorter.
  EXPECT_EQ(StretchesOf(PlanAtSilences(Silences, {true, 400}, Clock)),
            (TStretches{{100, 4400}, {6000, 11650}, {11650, 17800}, {19400, 29400}}));
}

TEST(PlanTuning, ThePregapOfTrackOneIsJoinedKeptOrDropped)
{
  const struct {
    TPregapMode Mode;
    TStretches Pieces;
    int64_t FirstNumber;
    const char* Note;
  } Cases[] = {
      {TPregapMode::First, {{0, 5000}, {5000, 9000}}, 1, "joined to piece 1 (--pregap first)"},
      {TPregapMode::Own, {{0, 2000}, {2000, 5000}, {5000, 9000}}, 0, "piece 0, a piece of its own"},
      {TPregapMode::Drop, {{2000, 5000}, {5000, 9000}}, 1, "left out (--pregap drop)"},
  };
  for (const auto& Case : Cases) {
    TSplitPlan Plan = PlanOf({{2000, 5000}, {5000, 9000}});
    ApplyPregap(Plan, Case.Mode);
    EXPECT_EQ(StretchesOf(Plan), Case.Pieces);
    EXPECT_EQ(PieceNumberAt(Plan, 0), Case.FirstNumber);
    // Stays at 2 in each mode, although the pregap as a piece of its own makes three pieces: that
    // piece has number 0 and does not count as a track.
    EXPECT_EQ(TrackCount(Plan), 2);
    EXPECT_NE(PregapNote(Plan, Rate).find("Pregap 0:00:00.000 to 0:00:02.000, before track 1: "), std::string::npos);
    EXPECT_NE(PregapNote(Plan, Rate).find(Case.Note), std::string::npos) << PregapNote(Plan, Rate);
  }
  // A plan that starts at 0 has no pregap, so even the mode that makes it a piece adds no empty
  // one, and there is nothing to note.
  TSplitPlan FromStart = PlanOf({{0, 5000}, {5000, 9000}});
  ApplyPregap(FromStart, TPregapMode::Own);
  EXPECT_EQ(FromStart.Pieces.size(), 2u);
  EXPECT_EQ(PregapNote(FromStart, Rate), "");
}

}  // namespace
