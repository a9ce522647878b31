// The default output folder and the folder helpers, on real folders.
#include "TestHome.h"
#include "ssSysUtils.h"
#include "uGlobal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void MakeFile(const QString& Path)
{
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
}

// Points XDG_DATA_HOME elsewhere for one test.
class DataHome {
public:
  explicit DataHome(const QString& Path) { qputenv("XDG_DATA_HOME", QFile::encodeName(Path)); }
  ~DataHome() { qputenv("XDG_DATA_HOME", QFile::encodeName(TestHome::DataDir())); }
};

}  // namespace

TEST(DefaultOutputDir, IsCreatedBelowTheUsersDataFolder)
{
  // The data folder itself is missing too: both it and the two levels below
  // it are made.
  const QString Data = TestHome::Root() + "/fresh/share";
  DataHome Home(Data);
  InitGlobals();
  EXPECT_EQ(DefaultOutputDir, Data + "/Varnholt/Varnholt Trimbrook/");
  EXPECT_TRUE(QFileInfo(DefaultOutputDir).isDir());
}

TEST(DefaultOutputDir, StaysInsideADataFolderThatCannotBeMade)
{
  QTemporaryDir Scratch;
  MakeFile(Scratch.filePath("plain-file"));
  const QString Data = Scratch.filePath("plain-file/share");  // below a file: cannot exist
  DataHome Home(Data);
  InitGlobals();  // not reported
  EXPECT_EQ(DefaultOutputDir, Data + "/Varnholt/Varnholt Trimbrook/");
  EXPECT_FALSE(QFileInfo::exists(DefaultOutputDir));
}

TEST(DefaultOutputDir, WithoutADataFolderIsRelativeToTheCurrentFolder)
{
  QTemporaryDir Scratch;
  const QString Previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Scratch.path()));
  const QString Relative = DefaultOutputDirBelow(QString());
  EXPECT_EQ(Relative, "Varnholt/Varnholt Trimbrook/");
  EXPECT_TRUE(EnsureDirectory(Relative));
  EXPECT_TRUE(QFileInfo(Scratch.filePath("Varnholt/Varnholt Trimbrook")).isDir());
  QDir::setCurrent(Previous);
}

TEST(IncludeBackslashIfExists, AppendsTheSeparatorOnlyToAnExistingFolder)
{
  QTemporaryDir Scratch;
  const QString Folder = Scratch.path();
  MakeFile(Folder + "/song.mp3");
  const struct {
    QString Path, Expected;
  } Cases[] = {
      {Folder, Folder + "/"},
      {Folder + "/", Folder + "/"},
      {"/", "/"},
      {Folder + "/missing", Folder + "/missing"},
      {Folder + "/song.mp3", Folder + "/song.mp3"},
      {"", ""},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(IncludeBackslashIfExists(Case.Path), Case.Expected) << Case.Path.toStdString();
}

TEST(EnsureDirectory, CreatesMissingParentsAndReportsTheOutcome)
{
  QTemporaryDir Scratch;
  const QString Root = Scratch.path();
  MakeFile(Root + "/plain-file");
  const struct {
    QString Path;
    bool Expected;
  } Cases[] = {
      {Root + "/A/B/C/", true},
      {Root + "/A/B/C", true},  // already there
      {Root + "/plain-file/sub", false},
      {"", false},
      {"   ", false},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(EnsureDirectory(Case.Path), Case.Expected) << Case.Path.toStdString();
  EXPECT_TRUE(QFileInfo(Root + "/A/B/C").isDir());
  // A blank path creates nothing, not even a folder named by the blanks.
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("   ")));
}
