// Track lists as people paste them.
#include <gtest/gtest.h>

#include "inputerror.h"
#include "testtools.h"
#include "tracklist.h"

namespace {

TEST(TrackList, ReadsTheAlbumsList)
{
  const auto Tracks = ReadTrackList(Fixture("album/album.tracks")).Tracks;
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
  // The byte order mark is a literal of its own because a hex escape takes in every hex digit
  // after it: joined to the next literal, \xBF would swallow the 00 of the time.
  const auto Tracks = ParseTrackList("\xEF\xBB\xBF"
                                     "00:00 Intro\r\n"
                                     "  1:02:03   Finale  in  C \r\n"
                                     "\n"
                                     "1:10:00 - 1:12:30.5 Encore - live\n"
                                     "1:15:00 \u2013 Bonus\n"
                                     "1:20:00\n",
                                     "list.txt")
                          .Tracks;
  ASSERT_EQ(Tracks.size(), 5u);
  EXPECT_EQ(Tracks[0].Title, "Intro");
  EXPECT_EQ(Tracks[1].Start.Seconds, 3723);
  // Spaces around a title go, those inside it stay.
  EXPECT_EQ(Tracks[1].Title, "Finale  in  C");
  EXPECT_EQ(Tracks[1].Line, 2);
  // 1:12:30.5 is 3600 + 720 + 30.5 = 4350.5 seconds. Only the dash between the times and the one
  // before the title are taken away, so the title keeps its own.
  EXPECT_EQ(Tracks[2].End, (TCutTime{false, 4350.5}));
  EXPECT_EQ(Tracks[2].Title, "Encore - live");
  EXPECT_EQ(Tracks[3].End, std::nullopt);
  EXPECT_EQ(Tracks[3].Title, "Bonus");
  EXPECT_EQ(Tracks[4].Title, "");
  EXPECT_EQ(Tracks[4].Line, 6);
}

// Lines as video descriptions and forum posts have them, each read alone.
TEST(TrackList, ReadsTheShapesPeoplePaste)
{
  // Numbering, bullets, brackets and separators around the time are dropped, but what belongs to
  // the title stays, such as the 2 of "Song 2" or a bracketed "[Live]". A number before a title
  // can be either: "12. Intro 3:45" starts at 225 with 12 as numbering, while "12.5 Intro" starts
  // at 12.5. With several dashes only the first parts artist from title.
  const struct {
    const char* Line;
    double Start;
    std::optional<double> End;
    const char* Title;
    const char* Artist;
  } Cases[] = {
      {"0:00 Intro", 0, {}, "Intro", ""},
      {"00:00 - Intro", 0, {}, "Intro", ""},
      {"6:39 \u2013 Intro", 399, {}, "Intro", ""},
      {"6:39 \u2014 Intro", 399, {}, "Intro", ""},
      {"6:39 | Intro", 399, {}, "Intro", ""},
      {"[6:39] Intro", 399, {}, "Intro", ""},
      {"(6:39) Intro", 399, {}, "Intro", ""},
      {"0:00:\tIntro", 0, {}, "Intro", ""},
      {"Intro 20:11", 1211, {}, "Intro", ""},
      {"Intro - 20:11", 1211, {}, "Intro", ""},
      {"Intro (20:11)", 1211, {}, "Intro", ""},
      {"Intro [20:11]", 1211, {}, "Intro", ""},
      {"Intro: 20:11", 1211, {}, "Intro", ""},
      {"5. 16:23 Intro", 983, {}, "Intro", ""},
      {"05 - 16:23 - Intro", 983, {}, "Intro", ""},
      {"1) 0:00 Intro", 0, {}, "Intro", ""},
      {"#3 0:00 Intro", 0, {}, "Intro", ""},
      {"12. Intro 3:45", 225, {}, "Intro", ""},
      {"\u2022 0:00 Intro", 0, {}, "Intro", ""},
      {"- 0:00 Intro", 0, {}, "Intro", ""},
      {"\u25b6 1:02:03 Intro", 3723, {}, "Intro", ""},
      {"0:00-3:30 Intro", 0, 210, "Intro", ""},
      {"00:00 \u2013 03:30 Intro", 0, 210, "Intro", ""},
      {"1:23:45.5 Finale", 5025.5, {}, "Finale", ""},
      {"12.5 Intro", 12.5, {}, "Intro", ""},
      {"0:00\u00a0Intro", 0, {}, "Intro", ""},
      {"0:00 Intro (feat. Guest) [Live]", 0, {}, "Intro (feat. Guest) [Live]", ""},
      {"0:00 Song 2", 0, {}, "Song 2", ""},
      {"00:00 Artist - Title - Remix", 0, {}, "Title - Remix", "Artist"},
      {"Artist \u2013 Title 4:05", 245, {}, "Title", "Artist"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    const auto List = ParseTrackList(Case.Line, "list.txt");
    ASSERT_EQ(List.Tracks.size(), 1u);
    const auto& Track = List.Tracks.front();
    EXPECT_EQ(Track.Start, (TCutTime{false, Case.Start}));
    EXPECT_EQ(Track.End, Case.End ? std::optional<TCutTime>(TCutTime{false, *Case.End}) : std::nullopt);
    EXPECT_EQ(Track.Title, Case.Title);
    EXPECT_EQ(Track.Artist, Case.Artist);
    EXPECT_TRUE(List.Skipped.empty());
  }
}

// A description as it is pasted: what has no time, or has it where the
// tracks do not, around the list is skipped and listed; artists are taken
// apart only where every track names one.
TEST(TrackList, SkipsWhatIsNoTrackAndListsIt)
{
  // Three lines lead with their time and two, "Live at 20:00" and "Total 11:02", end with one. The
  // leading form wins, and those two are skipped without an error because they lie before the
  // first track and after the last.
  const auto List = ParseTrackList("Tracklist:\n"
                                   "Live at 20:00\n"
                                   "\n"
                                   "0:00 Band - Intro\n"
                                   "2021 Tour\n"
                                   "3:10 Band - Song\n"
                                   "# a comment\n"
                                   "7:45 Guest - Finale\n"
                                   "Total 11:02\n"
                                   "Thanks for watching!\n",
                                   "list.txt");
  ASSERT_EQ(List.Tracks.size(), 3u);
  EXPECT_EQ(List.Tracks[1].Line, 6);
  EXPECT_EQ(List.Tracks[1].Artist, "Band");
  EXPECT_EQ(List.Tracks[2].Title, "Finale");
  std::vector<int32_t> Skipped;
  for (const auto& Line : List.Skipped)
    Skipped.push_back(Line.Line);
  EXPECT_EQ(Skipped, (std::vector<int32_t>{1, 2, 5, 9, 10}));
  EXPECT_EQ(List.Skipped[1].Text, "Live at 20:00");

  // Every line with a time on both sides: the starts are those that rise.
  const auto Lengths = ParseTrackList("00:00 Intro (3:21)\n03:21 Song (4:02)\n07:23 Finale (2:00)\n", "list.txt");
  ASSERT_EQ(Lengths.Tracks.size(), 3u);
  EXPECT_EQ(Lengths.Tracks[2].Start.Seconds, 443);
  EXPECT_EQ(Lengths.Tracks[2].Title, "Finale (2:00)");

  // One line without an artist is enough to leave the artist empty on all of them.
  const std::string Mixed = "0:00 Band - Intro\n3:10 Song\n";
  for (const auto& Track : ParseTrackList(Mixed, "list.txt").Tracks)
    EXPECT_EQ(Track.Artist, "");
  // Both lines name an artist here, so it is the false in the third argument that keeps the titles
  // whole.
  const auto Whole = ParseTrackList("0:00 Band - Intro\n3:10 Band - Song\n", "list.txt", {false});
  EXPECT_EQ(Whole.Tracks[1].Title, "Band - Song");
  EXPECT_EQ(Whole.Tracks[1].Artist, "");
}

// A time that is almost one is a slip, pointed at; a line that cannot be
// told apart is ambiguous, and refused with its line.
TEST(TrackList, SlipsAndAmbiguousLinesNameTheirLine)
{
  const struct {
    const char* Text;
    int32_t Line;
    const char* Message;
  } Cases[] = {
      {"0:00 A\n1:75 B\n", 2, "'1:75' is not a start time"},
      {"0:00 A\n\n0:00:10junk B\n", 3, "'0:00:10junk' is not a start time"},
      {"A 0:00\nB 1:5:00\n", 2, "'1:5:00' is not a time"},
      {"0:00 A\nB 3:00\n5:00 C\n7:00 D\nE 9:00\n10:00 F\n", 2, "ambiguous: lines 2, 5"},
      {"0:00 A\nB 3:00\n", 2, "as many lines have their time behind the title as in front of it"},
      {"0:00 A 3:00\n3:00 B 6:30\n", 1, "every line has a time in front of its title and one behind it"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    try {
      ParseTrackList(Case.Text, "list.txt");
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EInputError& Error) {
      // The line is checked twice, as a number for callers and in the text for readers.
      EXPECT_EQ(Error.Line(), Case.Line);
      EXPECT_NE(std::string(Error.what()).find("list.txt, line " + std::to_string(Case.Line) + ": "), std::string::npos)
          << Error.what();
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
    }
  }
  // A text without a single start has its own exception type; "end" is a valid time elsewhere but
  // starts no track.
  for (const char* Nothing : {"# only a comment\n\n", "end Finale\n", "Tracklist:\nsoon\n"})
    EXPECT_THROW(ParseTrackList(Nothing, "list.txt"), ENoTrack) << Nothing;
}

}  // namespace
