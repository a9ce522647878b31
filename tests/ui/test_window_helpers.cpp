// The window's small rules that need no window: output names, the file size
// text, the timeline's pixel mapping and the error message's full stop.
#include "ErrorHandler.h"
#include "FileSizeText.h"
#include "OutputName.h"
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
  EXPECT_EQ(FileSizeText(1073741824), "1024.00M"); // no digit grouping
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
  EXPECT_EQ(TimeAtPixel(250, 400, 0), 0);  // nothing open: always 0
  EXPECT_EQ(TimeAtPixel(4000, 400, 2000000000), INT32_MAX); // held, not overflowed
  EXPECT_EQ(PixelOfTime(0, 7, 400), 0);
  EXPECT_EQ(PixelOfTime(3, 7, 400), 172);  // 171.43 rounds up
  EXPECT_EQ(PixelOfTime(7, 7, 400), 400);  // the end is just out of sight
  EXPECT_EQ(PixelOfTime(5, 10, 400), 200); // exact stays exact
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
