// Plans saved as cue sheets and track lists come back through the cutter's
// own readers as they were: a track list to the sample, a cue sheet to the
// CD frame.
#include <gtest/gtest.h>

#include <cmath>

#include "PlanText.h"
#include "cuesheet.h"
#include "tracklist.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int64_t Length = 600 * Rate;

TSourceClock Clock()
{
  return {Rate, Length, [](double Seconds) { return std::llround(Seconds * Rate); }};
}

TSplitPlan Album()
{
  TSplitPlan Plan;
  Plan.Album = {"Glides \"Live\"", "Quintet", "2021", "Ambient", ""};
  // Starts on whole milliseconds and between them, a gap before the last.
  Plan.Pieces = {{0, 441001, "Ouverture", ""},
                 {441001, 1234567, "Ça \"glisse\"", "Guest"},
                 {1234567, 2000000, "", ""},
                 {2100000, Length, "Finale\\", ""}};
  return Plan;
}

}  // namespace

TEST(PlanText, TrackListsComeBackToTheSample)
{
  const TSplitPlan Plan = Album();
  const std::string Text = TrackListText(Plan, Clock());
  EXPECT_EQ(Text.substr(0, Text.find('\n')), "# Glides \"Live\"");
  EXPECT_NE(Text.find("0:00:00.000 - 0:00:10.000023 Ouverture\n"), std::string::npos) << Text;
  const TSplitPlan Back = PlanFromTrackList(ParseTrackList(Text, "list"), "list", Clock());
  ASSERT_EQ(Back.Pieces.size(), Plan.Pieces.size());
  for (size_t I = 0; I < Plan.Pieces.size(); ++I) {
    EXPECT_EQ(Back.Pieces[I].Start, Plan.Pieces[I].Start) << I;
    EXPECT_EQ(Back.Pieces[I].End, Plan.Pieces[I].End) << I;
    EXPECT_EQ(Back.Pieces[I].Title, Plan.Pieces[I].Title) << I;
  }
}

TEST(PlanText, CueSheetsComeBackToTheFrame)
{
  const TSplitPlan Plan = Album();
  const std::string Text = CueSheetText(Plan, "show.mp3", Rate);
  EXPECT_NE(Text.find("FILE \"show.mp3\" MP3\n"), std::string::npos) << Text;
  const TCueSheet Sheet = ParseCueSheet(Text, "sheet");
  EXPECT_EQ(Sheet.Title, "Glides 'Live'");
  EXPECT_EQ(Sheet.Date, "2021");
  EXPECT_EQ(Sheet.Genre, "Ambient");
  const TSplitPlan Back = PlanFromCueSheet(Sheet, "sheet", Clock());
  ASSERT_EQ(Back.Pieces.size(), Plan.Pieces.size());
  for (size_t I = 0; I < Plan.Pieces.size(); ++I)
    EXPECT_LE(std::abs(Back.Pieces[I].Start - Plan.Pieces[I].Start), Rate / 75 / 2 + 1) << I;
  EXPECT_EQ(Back.Pieces[1].Title, "Ça 'glisse'");
  EXPECT_EQ(Back.Pieces[1].Performer, "Guest");
  EXPECT_EQ(Back.Pieces[0].Performer, "Quintet");
  EXPECT_EQ(Back.Pieces[3].Title, "Finale");
  // A sheet's track lasts until the next one: the gap joins the piece before.
  EXPECT_EQ(Back.Pieces[2].End, Back.Pieces[3].Start);
}
