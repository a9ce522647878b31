// Track lists as people paste them.
#include <gtest/gtest.h>

#include "inputerror.h"
#include "testtools.h"
#include "tracklist.h"

namespace {

TEST(TrackList, ReadsTheAlbumsList)
{
  const auto Tracks = ReadTrackList(Fixture("album/album.tracks"));
  ASSERT_EQ(Tracks.size(), 5u);
  const struct {
    int32_t Line;
    double Start;
    std::optional<TCutTime> End;
    const char* Title;
  } Expected[] = {
      {2, 0, std::nullopt, "\u00dcberture"},  {3, 6.4, std::nullopt, "\u00c7a glisse"}, {4, 13.8, std::nullopt, "Tre"},
      {5, 19.8, std::nullopt, "Fj\u00e4rde"}, {6, 26.8, TCutTime::End(), "Finale"},
  };
  for (size_t i = 0; i < Tracks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Tracks[i].Line, Expected[i].Line);
    EXPECT_EQ(Tracks[i].Start, (TCutTime{false, Expected[i].Start}));
    EXPECT_EQ(Tracks[i].End, Expected[i].End);
    EXPECT_EQ(Tracks[i].Title, Expected[i].Title);
  }
}

TEST(TrackList, TakesTheFormsOfALine)
{
  const auto Tracks = ParseTrackList("\xEF\xBB\xBF"
                                     "00:00 Intro\r\n"
                                     "  1:02:03   Finale  in  C \r\n"
                                     "\n"
                                     "1:10:00 - 1:12:30.5 Encore - live\n"
                                     "1:15:00 \u2013 Bonus\n"
                                     "1:20:00\n",
                                     "list.txt");
  ASSERT_EQ(Tracks.size(), 5u);
  EXPECT_EQ(Tracks[0].Title, "Intro");
  EXPECT_EQ(Tracks[1].Start.Seconds, 3723);
  EXPECT_EQ(Tracks[1].Title, "Finale  in  C");
  EXPECT_EQ(Tracks[1].Line, 2);
  EXPECT_EQ(Tracks[2].End, (TCutTime{false, 4350.5}));
  EXPECT_EQ(Tracks[2].Title, "Encore - live");
  EXPECT_EQ(Tracks[3].End, std::nullopt);
  EXPECT_EQ(Tracks[3].Title, "Bonus");
  EXPECT_EQ(Tracks[4].Title, "");
  EXPECT_EQ(Tracks[4].Line, 6);
}

TEST(TrackList, ALineWithoutAStartTimeIsAFault)
{
  const std::pair<const char*, int32_t> Cases[] = {
      {"0:00 Intro\nIntro 0:10\n", 2}, {"0:00 A\n\n0:00:10junk B\n", 3}, {"end Finale\n", 1}, {"1:75 A\n", 1}};
  for (const auto& [Text, Line] : Cases) {
    SCOPED_TRACE(Text);
    try {
      ParseTrackList(Text, "list.txt");
      ADD_FAILURE() << "no error";
    } catch (const EInputError& Error) {
      EXPECT_EQ(Error.Line(), Line);
      EXPECT_NE(std::string(Error.what()).find("list.txt, line " + std::to_string(Line) + ": '"), std::string::npos)
          << Error.what();
    }
  }
  EXPECT_THROW(ParseTrackList("# only a comment\n\n", "list.txt"), std::runtime_error);
}

}  // namespace
