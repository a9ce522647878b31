// The window's small rules that need no window: output names, the file size
// text, the timeline's pixel mapping and overview columns, and the error
// message's full stop.
#include "ErrorHandler.h"
#include "FileSizeText.h"
#include "OutputName.h"
#include "OverviewColumns.h"
#include "TimelineMapping.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(OutputName, BaseNameDropsFolderAndLastExtension)
{
  const std::pair<const char*, const char*> Cases[] = {
      {"/music/song.mp3", "song"}, {"/music/Song.MP3", "Song"}, {"live.set.mp3", "live.set"},
      {"/music/track", "track"},   {"/music/.mp3", ""},         {"/music.d/track", "track"},
  };
  for (const auto& [Source, Base] : Cases)
    EXPECT_EQ(OutputBaseName(Source), QString(Base)) << Source;
}

TEST(OutputName, JoinsFolderNameAndNumber)
{
  const QString Sep = QDir::separator();
  EXPECT_EQ(OutputFileName("/out/", "/music/Song.MP3", 1), "/out/Song(1).mp3");
  // A folder without a separator gets one; the file never lands beside it.
  EXPECT_EQ(OutputFileName("/out", "/music/song.mp3", 12), "/out" + Sep + "song(12).mp3");
  // No folder: a bare name, resolved against the current folder.
  EXPECT_EQ(OutputFileName("", "/music/song.mp3", 1), "song(1).mp3");
  EXPECT_EQ(OutputFileName("/out/", "/music/.mp3", 1), "/out/(1).mp3");
}

TEST(OutputName, FirstFreeNumberFillsGaps)
{
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  auto Take = [&Folder](const char* Name) {
    QFile File(Folder.filePath(Name));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  };
  EXPECT_EQ(FirstFreeOutputNumber(Folder.path(), "/m/song.mp3"), 1);
  Take("song(1).mp3");
  Take("song(3).mp3");
  Take("other(2).mp3");
  EXPECT_EQ(FirstFreeOutputNumber(Folder.path(), "/m/song.mp3"), 2);
  EXPECT_EQ(FirstFreeOutputNumber(Folder.path(), "/m/song.mp3", 3), 4);
  EXPECT_EQ(FirstFreeOutputNumber(Folder.path(), "/m/other.mp3"), 1);
}

TEST(FileSizeText, MegabytesWithTheLocalesDecimalSeparator)
{
  const QLocale Saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(FileSizeText(2621440), "2.50M");
  EXPECT_EQ(FileSizeText(524288), "0.50M");
  EXPECT_EQ(FileSizeText(1073741824), "1024.00M");  // no digit grouping
  EXPECT_EQ(FileSizeText(0), "0.00M");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FileSizeText(2621440), "2,50M");
  EXPECT_EQ(FileSizeText(1073741824), "1024,00M");
  QLocale::setDefault(Saved);
}

TEST(TimelineMapping, PixelsTruncateTimesRoundUp)
{
  // Width 400 and a file of 7 s: 57.14 pixels a second.
  EXPECT_EQ(TimeAtPixel(0, 400, 7), 0);
  EXPECT_EQ(TimeAtPixel(171, 400, 7), 2);  // 2.99 s
  EXPECT_EQ(TimeAtPixel(172, 400, 7), 3);
  EXPECT_EQ(TimeAtPixel(399, 400, 7), 6);
  EXPECT_EQ(TimeAtPixel(400, 400, 7), 7);  // the pointer's x is not clamped
  EXPECT_EQ(TimeAtPixel(-100, 400, 7), -1);
  EXPECT_EQ(TimeAtPixel(250, 400, 0), 0);                    // nothing open: always 0
  EXPECT_EQ(TimeAtPixel(4000, 400, 2000000000), INT32_MAX);  // held, not overflowed
  EXPECT_EQ(PixelOfTime(0, 7, 400), 0);
  EXPECT_EQ(PixelOfTime(3, 7, 400), 172);   // 171.43 rounds up
  EXPECT_EQ(PixelOfTime(7, 7, 400), 400);   // the end is just out of sight
  EXPECT_EQ(PixelOfTime(5, 10, 400), 200);  // exact stays exact
  EXPECT_EQ(PixelOfTime(4500, 10, 400), 180000);
}

TEST(TimelineMapping, WholeSecondsTruncateTowardZeroWithinRange)
{
  EXPECT_EQ(WholeSeconds(125.9L), 125);
  EXPECT_EQ(WholeSeconds(12.9L), 12);
  EXPECT_EQ(WholeSeconds(0.99L), 0);
  EXPECT_EQ(WholeSeconds(-0.5L), 0);
  EXPECT_EQ(WholeSeconds(-1.5L), -1);
  EXPECT_EQ(WholeSeconds(1e300L), INT32_MAX);
  EXPECT_EQ(WholeSeconds(-1e300L), INT32_MIN);
  EXPECT_EQ(WholeSeconds(std::nanl("")), 0);
}

TEST(ErrorHandler, FullStopOnlyAfterCharactersThatSortAfterIt)
{
  const std::pair<const char*, const char*> Cases[] = {
      {"Stream read error", "Stream read error."},
      {"Stream read error: \"a.mp3\" holds no MPEG audio", "Stream read error: \"a.mp3\" holds no MPEG audio."},
      {"Stream write error: No space left on device (writing \"b.mp3\")",
       "Stream write error: No space left on device (writing \"b.mp3\")"},
      {"Cannot open file \"a.mp3\". No such file", "Cannot open file \"a.mp3\". No such file."},
      {"Done.", "Done."},
      {"Start time equals to end time!", "Start time equals to end time!"},
      {"see (below)", "see (below)"},
      {"path/", "path/."},
      {"12", "12."},
      {"", ""},
  };
  for (const auto& [Message, Shown] : Cases)
    EXPECT_EQ(WithFullStop(Message), QString(Shown)) << Message;
}

// A 10-second file of 1000 Hz over 20 columns: half a second, 500 samples,
// per column; bins of 100 samples, five to a column.
TEST(OverviewColumns, EachColumnTakesTheLoudestBinItOverlaps)
{
  TLevelEnvelope Levels;
  Levels.SampleRate = 1000;
  Levels.SamplesPerBin = 100;
  Levels.SampleCount = 10000;
  Levels.Peak.assign(100, 0.1f);
  Levels.Peak[12] = 0.9f;  // in column 2
  const std::vector<float> Columns = ColumnPeaks(Levels, 10, 20, true);
  ASSERT_EQ(Columns.size(), size_t(20));
  EXPECT_EQ(Columns[1], 0.1f);
  EXPECT_EQ(Columns[2], 0.9f);
  EXPECT_EQ(Columns[3], 0.1f);

  // While decoding: only the columns decoded in full are known, and the
  // sketch fills in the rest.
  Levels.SampleCount = 1499;  // column 2 is one sample short
  Levels.Peak.resize(15);
  const std::vector<float> SoFar = ColumnPeaks(Levels, 10, 20, false);
  EXPECT_EQ(SoFar[1], 0.1f);
  EXPECT_EQ(SoFar[2], UnknownColumn);
  const std::vector<float> Merged = KnownFirst(SoFar, std::vector<float>(20, 0.5f));
  EXPECT_EQ(Merged[1], 0.1f);
  EXPECT_EQ(Merged[2], 0.5f);

  // Audio that ends before the strip (its playing time rounded down to whole
  // seconds is the strip's length, so this is a file shorter than its header
  // said): the columns past it are silent once the decoding is done.
  EXPECT_EQ(ColumnPeaks(Levels, 10, 20, true)[19], 0.0f);
}

TEST(OverviewColumns, SilencesCoverEveryColumnTheyTouch)
{
  const struct {
    TSilence Silence;  // samples at 1000 Hz, 10 s over 20 columns
    TColumnRun Columns;
  } Cases[] = {
      {{2000, 4000}, {4, 8}},  // on column edges
      {{2100, 3900}, {4, 8}},  // inside them: the partly silent columns count
      {{0, 10000}, {0, 20}},
      {{9990, 12000}, {19, 20}},  // past the strip's end: held to it
  };
  for (const auto& Case : Cases) {
    const std::vector<TColumnRun> Runs = SilentColumns({Case.Silence}, 1000, 10, 20);
    ASSERT_EQ(Runs.size(), size_t(1)) << Case.Silence.Start;
    EXPECT_EQ(Runs[0], Case.Columns) << Case.Silence.Start;
  }
  // Two silences in touching columns make one band.
  EXPECT_EQ(SilentColumns({{2000, 2400}, {2600, 4000}}, 1000, 10, 20), std::vector<TColumnRun>({{4, 8}}));
}

TEST(OverviewColumns, HeightFollowsTheLevelInDecibels)
{
  const std::pair<float, int> Cases[] = {
      {1.0f, 27}, {0.5f, 24}, {0.0316f, 13}, {0.001f, 0}, {0.0f, 0}, {1.2f, 27},
  };
  for (const auto& [Peak, Half] : Cases)
    EXPECT_EQ(ColumnHalfHeight(Peak, 27), Half) << Peak;
}
