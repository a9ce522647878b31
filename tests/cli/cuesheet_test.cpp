// Cue sheets read through libcue: the album's sheet in both encodings, a
// sheet longer than a CD allows, and the faults that must stop a split.
#include <gtest/gtest.h>

#include "cuesheet.h"
#include "inputerror.h"
#include "testtools.h"

namespace {

// Checks what a cue sheet becomes once read: album fields, file names and tracks whose positions
// are counted in CD frames, 75 to the second. ReadCueSheet takes a path and serves the fixture
// files, while ParseCueSheet takes the text itself and a name that is used in messages, which lets
// the fault cases be written inline. A faulty sheet must throw, with the number of the offending
// line both in the exception and in its text. The last test turns frames into samples, the unit in
// which audio is cut.
TEST(CueSheet, ReadsTheAlbumInUtf8AndLatin1Alike)
{
  for (const char* Name : {"album.cue", "album-latin1.cue"}) {
    SCOPED_TRACE(Name);
    const TCueSheet Sheet = ReadCueSheet(AlbumFixture(Name));
    EXPECT_EQ(Sheet.Title, "Glides & Pauses");
    EXPECT_EQ(Sheet.Performer, "Tone Quintet");
    EXPECT_EQ(Sheet.Date, "2021");
    EXPECT_EQ(Sheet.Genre, "Ambient");
    EXPECT_EQ(Sheet.Comment, "Five tones");
    EXPECT_EQ(Sheet.FileNames, std::vector<std::string>{"album.wav"});
    ASSERT_EQ(Sheet.Tracks.size(), 5u);
    // Start is the position of INDEX 01 and Pregap that of INDEX 00, not a length: track 2 starts
    // at 480, or 6 s and 30 frames, and its pregap begins at 300, or 4 s. A track without a
    // performer of its own has an empty one; the album's is not copied into it.
    const struct {
      int64_t Start;
      std::optional<int64_t> Pregap;
      const char* Title;
      const char* Performer;
      int32_t Line;
    } Expected[] = {
        {0, std::nullopt, "\u00dcberture", "", 9},
        {480, 300, "\u00c7a glisse", "Guest Choir", 14},
        {1035, 855, "Tre/Three", "", 18},
        {1485, 1305, "Fj\u00e4rde", "", 22},
        {2010, 1830, "Finale", "", 26},
    };
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(Sheet.Tracks[i].Number, static_cast<int32_t>(i + 1));
      EXPECT_EQ(Sheet.Tracks[i].Start, Expected[i].Start);
      EXPECT_EQ(Sheet.Tracks[i].Pregap, Expected[i].Pregap);
      EXPECT_EQ(Sheet.Tracks[i].Title, Expected[i].Title);
      EXPECT_EQ(Sheet.Tracks[i].Performer, Expected[i].Performer);
      EXPECT_EQ(Sheet.Tracks[i].Line, Expected[i].Line);
    }
  }
}

// 120 tracks over 119 minutes: more tracks and minutes than a CD holds.
TEST(CueSheet, ReadsMoreThan99TracksAndMinutes)
{
  const TCueSheet Sheet = ReadCueSheet(AlbumFixture("long.cue"));
  EXPECT_EQ(Sheet.Title, "Long");
  ASSERT_EQ(Sheet.Tracks.size(), 120u);
  // Both ends of the sheet, and the numbers on either side of the step from two digits to three.
  for (const int32_t Number : {1, 2, 98, 99, 100, 101, 119, 120}) {
    SCOPED_TRACE(Number);
    const auto& Track = Sheet.Tracks[static_cast<size_t>(Number - 1)];
    EXPECT_EQ(Track.Number, Number);
    EXPECT_EQ(Track.Title, "Part " + std::to_string(Number));
    // Track n starts at minute n - 1, second 7n mod 60 and frame n mod 75. Track 100 is thus at
    // 99:40:25, which is (5940 + 40) * 75 + 25 = 448525 frames.
    EXPECT_EQ(Track.Start, ((Number - 1) * 60 + Number * 7 % 60) * 75 + Number % 75);
    // Each track takes three lines of the sheet, so this runs from 5 for track 1 to 362 for track
    // 120.
    EXPECT_EQ(Track.Line, 3 * Number + 2);
  }
}

TEST(CueSheet, FaultsNameTheirLine)
{
  const std::string Head = "TITLE \"A\"\nFILE \"a.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  // A track without INDEX 01 is reported at its own TRACK line, 5, not where the next track
  // reveals the lack. The time 477219:00:00 comes to 2147485500 frames, just more than a signed
  // 32-bit integer can hold.
  const struct {
    std::string Text;
    int32_t Line;
    const char* Message;
  } Cases[] = {
      {Head + "  TRACK 02 AUDIO\n    INDEX 01 00:6x:00\n", 6, "INDEX nn mm:ss:ff"},
      {Head + "  TRACK 02 AUDIO\n    INDEX 01 00:61:00\n", 6, "ss below 60"},
      {Head + "  TRACK 02 AUDIO\n    INDEX 01 00:01:75\n", 6, "ff below 75"},
      {Head + "  TRACK 02 AUDIO\n    INDEX 01 00:01:00 junk\n", 6, "INDEX nn mm:ss:ff"},
      {Head + "  TRAK 02 AUDIO\n    INDEX 01 00:01:00\n", 5, "'TRAK' is not a cue sheet command"},
      {Head + "  TRACK 02 AUDIO\n    TITLE \"No index\"\n  TRACK 03 AUDIO\n    INDEX 01 00:09:00\n", 5,
       "the track has no INDEX 01"},
      {Head + "  TRACK AUDIO\n    INDEX 01 00:01:00\n", 5, "TRACK nn AUDIO"},
      // Lines libcue reads otherwise than written, or complains about on
      // stderr and skips.
      {Head + "  TRACK 02 TYPE\n    INDEX 01 00:01:00\n", 5, "TRACK nn AUDIO"},
      {Head + "  TRACK 02 AUDIO\n    INDEX 01 477219:00:00\n", 6, "the time 477219:00:00 lies past 99999 minutes"},
      {Head + "  TRACK 02 AUDIO\n    TITLE Two words\n    INDEX 01 00:01:00\n", 6, "TITLE takes one text"},
      {Head + "  TRACK 02 AUDIO\n    PERFORMER\n    INDEX 01 00:01:00\n", 6, "PERFORMER takes one text"},
      {Head + "  TRACK 02 AUDIO\n    TITLE \"Open\n    INDEX 01 00:01:00\n", 6, "a quote is not closed"},
      {Head + "  TRACK 02 AUDIO\n    TITLE \"C:\\\"\n    INDEX 01 00:01:00\n  TRACK 03 AUDIO\n    TITLE \"x\"\n", 6,
       "ends in a backslash"},
      {Head + "  TRACK 02 AUDIO\n    TITLE 'Til\n    INDEX 01 00:01:00\n    TITLE \"x'\"\n", 6,
       "starts with ' must be in double quotes"},
      {Head + "  TRACK 02 AUDIO\n    TITLE \"A\"B\n    INDEX 01 00:01:00\n", 6, "text right behind a closing quote"},
      {Head + "  TRACK 02 AUDIO\n    TITLE \"" + std::string(1001, 'x') + "\"\n    INDEX 01 00:01:00\n", 6,
       "longer than 1000 bytes"},
      {"REM DATE\n" + Head, 1, "REM DATE takes one text"},
      {"REM REPLAYGAIN_ALBUM_GAIN\n" + Head, 1, "REM REPLAYGAIN_ALBUM_GAIN takes a value"},
      {Head + "  CATALOG 0123456789012\n", 5, "CATALOG belongs before the first TRACK"},
      {"FLAGS DCP\n" + Head, 1, "FLAGS belongs to a track"},
      {Head + "  FLAGS COPY\n", 5, "FLAGS takes only"},
      {"FILE \"a.mp3\" MP3\nFILE \"b.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 2, "a second FILE line"},
      {"FILE \"a.mp3\" OGG\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 1, "the type one of WAVE MP3"},
      {"TITLE \"A\"\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 2, "the track has no FILE line before it"},
      {"title \"A\"\n" + Head, 1, "'title' is not a cue sheet command"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    try {
      ParseCueSheet(Case.Text, "bad.cue");
      // Reached only if the parser accepted the text. An exception of another type is not caught
      // here and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const EInputError& Error) {
      EXPECT_EQ(Error.Line(), Case.Line);
      EXPECT_NE(std::string(Error.what()).find("bad.cue, line " + std::to_string(Case.Line) + ": "), std::string::npos)
          << Error.what();
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
    }
  }
  // A sheet without any track has no single line to blame and gets an exception type of its own,
  // so callers can tell it apart.
  EXPECT_THROW(ParseCueSheet("TITLE \"Nothing\"\n", "empty.cue"), ENoTrack);
  EXPECT_THROW(ReadCueSheet(AlbumFixture("missing.cue")), std::runtime_error);
}

// Every command in its place, the forms that come close to what libcue
// misreads among them: all of it read as written (libcue has nothing to
// say, or the sheet would be refused).
TEST(CueSheet, ReadsEveryCommandInItsPlace)
{
  const TCueSheet Sheet = ParseCueSheet("REM DATE 2020\r\n"
                                        "REM GENRE \"Ambient GENRE\"\r\n"
                                        "REM COMMENT \"Up to date, 'quoted'\"\r\n"
                                        "REM DISCID UPDATED GENRE \"open\r\n"
                                        "REM REPLAYGAIN_ALBUM_GAIN -1.00 dB\r\n"
                                        "CATALOG 0123456789012\r\n"
                                        "PERFORMER \"Band\"\r\n"
                                        "TITLE Album\r\n"
                                        "FILE \"a b.mp3\" MP3\r\n"
                                        "  TRACK 01 AUDIO\r\n"
                                        "    TITLE \"Rock'n'Roll \\ Blues\"\r\n"
                                        "    FLAGS DCP 4CH\r\n"
                                        "    ISRC ABCDE1234567\r\n"
                                        "    INDEX 01 00:00:00\r\n"
                                        "  TRACK 02 AUDIO\r\n"
                                        "    TITLE \"\"\r\n"
                                        "    PREGAP 00:01:00\r\n"
                                        "    INDEX 00 00:09:00\r\n"
                                        "FILE b.mp3 MP3\r\n"
                                        "    INDEX 01 99999:59:74\r\n",
                                        "full.cue");
  EXPECT_EQ(Sheet.Title, "Album");
  EXPECT_EQ(Sheet.Performer, "Band");
  EXPECT_EQ(Sheet.Date, "2020");
  // The word GENRE inside the quotes stays part of the value, and the later REM DISCID line, which
  // holds GENRE and an unclosed quote, neither replaces it nor stops the parse.
  EXPECT_EQ(Sheet.Genre, "Ambient GENRE");
  EXPECT_EQ(Sheet.Comment, "Up to date, 'quoted'");
  // The second FILE line stands inside track 2, between its INDEX 00 and INDEX 01. That is
  // accepted and both names are kept in order, whereas two FILE lines with no track between them
  // are refused.
  EXPECT_EQ(Sheet.FileNames, (std::vector<std::string>{"a b.mp3", "b.mp3"}));
  ASSERT_EQ(Sheet.Tracks.size(), 2u);
  EXPECT_EQ(Sheet.Tracks[0].Title, "Rock'n'Roll \\ Blues");
  EXPECT_EQ(Sheet.Tracks[1].Title, "");
  // Comes from INDEX 00 at 00:09:00, 675 frames; the PREGAP 00:01:00 line is accepted but does not
  // show up here.
  EXPECT_EQ(Sheet.Tracks[1].Pregap, 9 * 75);
  // The largest time a sheet may hold, 99999:59:74, which is 449999999 frames.
  EXPECT_EQ(Sheet.Tracks[1].Start, (int64_t{99999} * 60 + 59) * 75 + 74);
  EXPECT_EQ(Sheet.Tracks[1].Line, 20);
}

// One CD frame is rate / 75 samples: 588 at 44100 Hz and 640 at 48000 Hz, both whole. Other rates
// round to the nearest sample, and the rounding is done once on the total: two frames at 32000 Hz
// give 853, not twice 427. Positions therefore do not drift as the frame count grows, and 75
// frames are exactly one second.
TEST(CueSheet, FramesBecomeSamplesExactlyWhereTheRateAllows)
{
  EXPECT_EQ(CueFramesToSamples(1, 44100), 588);
  EXPECT_EQ(CueFramesToSamples(1, 48000), 640);
  EXPECT_EQ(CueFramesToSamples(int64_t{119} * 60 * 75 + 74, 44100), (int64_t{119} * 60 * 75 + 74) * 588);
  EXPECT_EQ(CueFramesToSamples(1, 32000), 427);  // 426.67
  EXPECT_EQ(CueFramesToSamples(2, 32000), 853);  // 853.33
  EXPECT_EQ(CueFramesToSamples(1, 8000), 107);   // 106.67
  EXPECT_EQ(CueFramesToSamples(75, 22050), 22050);
}

}  // namespace
