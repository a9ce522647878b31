// Plans: where each piece starts and ends, and the faults found before
// anything is written.
#include <gtest/gtest.h>

#include <cmath>

#include "inputerror.h"
#include "splitplan.h"

namespace {

// Checks the planners on sources that exist only as numbers: a rate, a length and a conversion
// from seconds to samples, so no audio is decoded. Hand-made cue sheets, track lists, sizes and
// silences go in, and the resulting plans are reduced to start and end pairs in samples. Faulty
// sheets and lists must instead raise an error carrying the line of the offending track. Inputs in
// seconds or CD frames are converted at this one rate, while the tests with tiny lengths count
// plain samples.
constexpr int32_t Rate = 44100;

TSourceClock ClockOf(int64_t SampleCount)
{
  // llround goes to the nearest sample, so 12.5 s becomes exactly 551250.
  return {Rate, SampleCount, [](double Seconds) { return std::llround(Seconds * Rate); }};
}

// The end is exclusive: pieces that join share one number, as in {0, 10}, {10, 20}.
std::vector<std::pair<int64_t, int64_t>> Stretches(const TSplitPlan& Plan)
{
  std::vector<std::pair<int64_t, int64_t>> Result;
  for (const auto& Piece : Plan.Pieces)
    Result.emplace_back(Piece.Start, Piece.End);
  return Result;
}

// Plan must throw EInputError; an exception of another type is not caught here and fails the test
// by itself. Message need only be a part of the error's text.
template <typename TFunction>
void ExpectFault(TFunction Plan, int32_t Line, const std::string& Message)
{
  try {
    Plan();
    ADD_FAILURE() << "no error";
  } catch (const EInputError& Error) {
    EXPECT_EQ(Error.Line(), Line) << Error.what();
    EXPECT_NE(std::string(Error.what()).find(Message), std::string::npos) << Error.what();
  }
}

TCueSheet Sheet(std::vector<int64_t> Starts)
{
  TCueSheet Result;
  Result.Title = "Album";
  Result.Performer = "Band";
  for (size_t i = 0; i < Starts.size(); ++i)
    Result.Tracks.push_back({static_cast<int32_t>(i + 1), static_cast<int32_t>(10 + i), Starts[i], std::nullopt,
                             "T" + std::to_string(i + 1), i == 1 ? "Guest" : ""});
  return Result;
}

// A track's pregap (INDEX 00) plays at the end of the track before, so the
// pieces join without a gap: each ends where the next begins.
TEST(SplitPlan, CueTracksRunFromIndexOneToTheNext)
{
  const auto Plan = PlanFromCueSheet(Sheet({0, 480, 1035}), "a.cue", ClockOf(Rate * 30));
  // A CD frame is 44100 / 75 = 588 samples, so frame 480 is sample 282240, or 6.4 s.
  EXPECT_EQ(Stretches(Plan), (std::vector<std::pair<int64_t, int64_t>>{
                                 {0, 480 * 588}, {480 * 588, 1035 * 588}, {1035 * 588, Rate * 30}}));
  // A track without a performer takes the sheet's; the second keeps its own.
  EXPECT_EQ(Plan.Pieces[0].Performer, "Band");
  EXPECT_EQ(Plan.Pieces[1].Performer, "Guest");
  EXPECT_EQ(Plan.Pieces[2].Title, "T3");
  EXPECT_EQ(Plan.Album.Title, "Album");

  ExpectFault(
      [] {
        // Frame 2250 is 30 s, exactly the length of the audio: a start at the very end is refused
        // too, as its piece would be empty.
        PlanFromCueSheet(Sheet({0, 480, 2250}), "a.cue", ClockOf(Rate * 30));
      },
      12, "track 3 starts at 0:00:30.000, at or past the end of the audio (0:00:30.000)");
  ExpectFault(
      [] {
        PlanFromCueSheet(Sheet({0, 480, 480}), "a.cue", ClockOf(Rate * 30));
      },
      12, "a.cue, line 12: track 3 starts at 0:00:06.400, not after the track before it (0:00:06.400)");
  ExpectFault([] { PlanFromCueSheet(Sheet({0, 900, 480}), "a.cue", ClockOf(Rate * 30)); }, 12, "not after");
}

TEST(SplitPlan, ListedTracksEndAtTheirEndOrTheNextStart)
{
  // The first value is the track's line in the list. The second track's own end at 8 s leaves 8 to
  // 10 s in no piece; tracks without an end run to the next start.
  const auto Plan = PlanFromTrackList({{1, {false, 0}, std::nullopt, "A", {}},
                                       {2, {false, 5}, TCutTime{false, 8}, "B", {}},
                                       {3, {false, 10}, std::nullopt, "C", {}},
                                       {4, {false, 12.5}, TCutTime::End(), "D", {}}},
                                      "list.txt", ClockOf(Rate * 20));
  EXPECT_EQ(
      Stretches(Plan),
      (std::vector<std::pair<int64_t, int64_t>>{
          {0, 5 * Rate}, {5 * Rate, 8 * Rate}, {10 * Rate, 12 * Rate + Rate / 2}, {12 * Rate + Rate / 2, 20 * Rate}}));
  EXPECT_EQ(Plan.Pieces[3].Title, "D");
}

TEST(SplitPlan, ListedTracksOutOfOrderOrPastTheEndNameTheirLine)
{
  const auto Clock = ClockOf(Rate * 20);
  // The line numbers differ from the positions in places (3 for a second track, 4 for an only
  // one), so an index reported as a line would fail.
  const struct {
    std::vector<TListedTrack> Tracks;
    int32_t Line;
    const char* Message;
  } Cases[] = {
      {{{1, {false, 0}, std::nullopt, "", {}}, {3, {false, 25}, std::nullopt, "", {}}},
       3,
       "starts at 0:00:25.000, at or past"},
      {{{1, {false, 0}, std::nullopt, "", {}}, {2, {false, 20}, std::nullopt, "", {}}}, 2, "at or past the end"},
      {{{1, {false, 0}, TCutTime{false, 21}, "", {}}},
       1,
       "ends at 0:00:21.000, past the end of the audio (0:00:20.000)"},
      {{{1, {false, 5}, std::nullopt, "", {}}, {2, {false, 4}, std::nullopt, "", {}}},
       2,
       "not after the track above it"},
      {{{1, {false, 5}, std::nullopt, "", {}}, {2, {false, 5}, std::nullopt, "", {}}},
       2,
       "not after the track above it"},
      {{{1, {false, 0}, TCutTime{false, 6}, "", {}}, {2, {false, 5}, std::nullopt, "", {}}},
       2,
       "starts at 0:00:05.000, before the track above it ends (0:00:06.000)"},
      {{{4, {false, 6}, TCutTime{false, 6}, "", {}}}, 4, "not after its start"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Message);
    ExpectFault([&] { PlanFromTrackList(Case.Tracks, "list.txt", Clock); }, Case.Line, Case.Message);
  }
}

TEST(SplitPlan, EqualPiecesLeaveTheRestToTheLast)
{
  EXPECT_EQ(Stretches(PlanEveryPiece(10, ClockOf(35))),
            (std::vector<std::pair<int64_t, int64_t>>{{0, 10}, {10, 20}, {20, 30}, {30, 35}}));
  EXPECT_EQ(Stretches(PlanEveryPiece(10, ClockOf(30))),
            (std::vector<std::pair<int64_t, int64_t>>{{0, 10}, {10, 20}, {20, 30}}));
  EXPECT_EQ(Stretches(PlanEveryPiece(100, ClockOf(30))), (std::vector<std::pair<int64_t, int64_t>>{{0, 30}}));
  // 35 / 3 is 11, and the remainder of 2 goes to the last piece, which gets 13.
  EXPECT_EQ(Stretches(PlanPieceCount(3, ClockOf(35))),
            (std::vector<std::pair<int64_t, int64_t>>{{0, 11}, {11, 22}, {22, 35}}));
  EXPECT_THROW(PlanPieceCount(0, ClockOf(35)), std::invalid_argument);
  // 36 pieces of 35 samples would leave one empty.
  EXPECT_THROW(PlanPieceCount(36, ClockOf(35)), std::invalid_argument);
  EXPECT_THROW(PlanEveryPiece(0, ClockOf(35)), std::invalid_argument);
}

TEST(SplitPlan, SilencesAreCutInTheirMiddleOrLeftOut)
{
  // The silences at the very start and end make no cut. The middle of 200 to 251 is 225.5, rounded
  // down to 225.
  const std::vector<TSilence> Silences{{0, 10}, {100, 120}, {200, 251}, {290, 300}};
  EXPECT_EQ(Stretches(PlanAtSilences(Silences, {}, ClockOf(300))),
            (std::vector<std::pair<int64_t, int64_t>>{{0, 110}, {110, 225}, {225, 300}}));
  EXPECT_EQ(Stretches(PlanAtSilences(Silences, {true}, ClockOf(300))),
            (std::vector<std::pair<int64_t, int64_t>>{{10, 100}, {120, 200}, {251, 290}}));
  EXPECT_EQ(Stretches(PlanAtSilences({}, {}, ClockOf(300))), (std::vector<std::pair<int64_t, int64_t>>{{0, 300}}));
  // With silence left out, a wholly silent source gives an empty plan, not an error.
  EXPECT_TRUE(PlanAtSilences({{0, 300}}, {true}, ClockOf(300)).Pieces.empty());
}

}  // namespace
