// The two settings in a real store file below the temporary home.
#include "SettingsStore.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString StoreFolder()
{
  return TestHome::ConfigDir() + "/Varnholt";
}
QString StoreFile()
{
  return StoreFolder() + "/Trimbrook.conf";
}

QStringList FilesInStoreFolder()
{
  return QDir(StoreFolder()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot);
}

QByteArray StoreBytes()
{
  QFile File(StoreFile());
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Writes the store as a user or another program might. QSettings takes a file
// of unchanged size and time stamp for unchanged, and the file system clock
// may not move between two quick writes, so each store gets a later stamp.
void PlantStore(const QByteArray& Text)
{
  static int Planted = 0;
  QDir().mkpath(StoreFolder());
  QFile File(StoreFile());
  ASSERT_TRUE(File.open(QIODevice::WriteOnly) && File.write(Text) == Text.size());
  File.close();
  const std::filesystem::path Path = StoreFile().toStdString();
  std::filesystem::last_write_time(Path, std::filesystem::last_write_time(Path) + std::chrono::seconds(++Planted));
}

// The message of the ESettingsError that Call raises; empty when none.
template <typename TCall>
std::string ErrorOf(TCall Call)
{
  try {
    Call();
  } catch (const ESettingsError& Error) {
    return Error.what();
  }
  return {};
}

std::string AsText(bool Value)
{
  return Value ? "true" : "false";
}
std::string AsText(const QString& Value)
{
  return Value.toStdString();
}

// What a read gives, as text: the value, "none" when nothing is stored, or
// the message of the error it raises.
template <typename TValue>
std::string ReadOutcome(std::optional<TValue> (*Read)())
{
  try {
    const std::optional<TValue> Value = Read();
    return Value ? AsText(*Value) : "none";
  } catch (const ESettingsError& Error) {
    return Error.what();
  }
}

// Lets the process write files of at most Bytes bytes while it lives, the way
// a full disk cuts a write short.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t Bytes)
  {
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    getrlimit(RLIMIT_FSIZE, &FPrevious);
    rlimit Limit = FPrevious;
    Limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &Limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &FPrevious); }

private:
  rlimit FPrevious{};
};

class SettingsStoreTest : public testing::Test {
protected:
  void SetUp() override { QDir(TestHome::ConfigDir()).removeRecursively(); }
};

}  // namespace

TEST_F(SettingsStoreTest, FirstStartReadsNothingAndWritesNothing)
{
  EXPECT_EQ(ReadOutcome(SettingsStore::ReadOutputDir), "none");
  EXPECT_EQ(ReadOutcome(SettingsStore::ReadIncludeID3), "none");
  EXPECT_FALSE(QFileInfo::exists(StoreFolder()));
}

TEST_F(SettingsStoreTest, WrittenValuesReadBackFromTheStoreFile)
{
  // Folder names that the store's text format has to quote or escape.
  const QString Folders[] = {
      "/home/user/Music/", "/tmp/a, b; c = d/", "/tmp/\"quoted\" \\ back/", "@folder/", "/tmp/trailing blank /",
      " /leading blank/",  "/tmp/Müsik ♪/",     "/tmp/new\nline/",
  };
  for (const QString& Folder : Folders) {
    SettingsStore::WriteOutputDir(Folder);
    EXPECT_EQ(SettingsStore::ReadOutputDir(), Folder) << Folder.toStdString();
  }
  for (bool Include : {true, false, true}) {
    SettingsStore::WriteIncludeID3(Include);
    EXPECT_EQ(SettingsStore::ReadIncludeID3(), Include);
  }
  EXPECT_EQ(SettingsStore::ReadOutputDir(), Folders[std::size(Folders) - 1]);
  EXPECT_TRUE(QFileInfo(StoreFile()).isFile());                    // where XDG_CONFIG_HOME says
  EXPECT_EQ(FilesInStoreFolder(), QStringList{"Trimbrook.conf"});  // no scratch files left behind
}

TEST_F(SettingsStoreTest, WritingOneValueKeepsEverythingElse)
{
  PlantStore("[General]\nIncludeID3=2\nOther=kept\n\n[Window]\nWidth=640\n");
  SettingsStore::WriteOutputDir("/music/");
  const QByteArray Text = StoreBytes();
  for (const char* Kept : {"IncludeID3=2", "Other=kept", "[Window]", "Width=640", "OutputDir=/music/"})
    EXPECT_TRUE(Text.contains(Kept)) << Kept << " missing from:\n" << Text.toStdString();
}

TEST_F(SettingsStoreTest, IncludeID3AcceptsIntegersOnly)
{
  const char* Invalid = "Invalid data type for 'IncludeID3'";
  const struct {
    const char* Stored;
    std::string Read;
  } Cases[] = {
      {"1", "true"},
      {"0", "false"},
      {"2", "true"},  // any non-zero value checks the box
      {"-1", "true"},
      {"4294967295", "true"},
      {"abc", Invalid},
      {"", Invalid},
      {"true", Invalid},
      {"1, 2", Invalid},  // a list
      {"@ByteArray(1)", Invalid},
      {"99999999999", "Failed to get data for 'IncludeID3'"},  // wider than 4 bytes
  };
  for (const auto& Case : Cases) {
    PlantStore(QByteArray("[General]\nIncludeID3=") + Case.Stored + "\n");
    EXPECT_EQ(ReadOutcome(SettingsStore::ReadIncludeID3), Case.Read) << Case.Stored;
  }
}

TEST_F(SettingsStoreTest, OutputDirAcceptsTextOnly)
{
  const char* Invalid = "Invalid data type for 'OutputDir'";
  const struct {
    const char* Stored;
    std::string Read;
  } Cases[] = {
      {"/music/", "/music/"},
      {"", ""},    // stored empty: an empty text, not the default
      {"5", "5"},  // a text file keeps no numbers: digits are a name
      {"/a, /b", Invalid},
      {"@ByteArray(/music/)", Invalid},
  };
  for (const auto& Case : Cases) {
    PlantStore(QByteArray("[General]\nOutputDir=") + Case.Stored + "\n");
    EXPECT_EQ(ReadOutcome(SettingsStore::ReadOutputDir), Case.Read) << Case.Stored;
  }
}

TEST_F(SettingsStoreTest, AMalformedStoreIsReportedAndKept)
{
  const QByteArray Malformed = "[General]\nOutputDir=/music/\nthis line is not a setting\n";
  PlantStore(Malformed);
  const std::string Expected = "The settings in '" + StoreFile().toStdString() + "' are malformed";
  EXPECT_EQ(ErrorOf([] { SettingsStore::ReadOutputDir(); }), Expected);
  EXPECT_EQ(ErrorOf([] { SettingsStore::WriteIncludeID3(true); }), "Failed to set data for 'IncludeID3'");
  EXPECT_EQ(StoreBytes(), Malformed);
}

// A folder or a FIFO where the store belongs: reading it would fail or block
// the program for good. Both are refused at once, reads and writes alike.
TEST_F(SettingsStoreTest, AStoreThatIsNoFileIsRefusedWithoutBlocking)
{
  const std::string NotAFile =
      "The settings in '" + StoreFile().toStdString() + "' are not a file; the defaults are used";
  const std::function<void()> MakeInPlace[] = {
      [] { ASSERT_TRUE(QDir().mkpath(StoreFile())); },
      [] {
        ASSERT_TRUE(QDir().mkpath(StoreFolder()));
        ASSERT_EQ(mkfifo(QFile::encodeName(StoreFile()).constData(), 0600), 0);
      },
  };
  for (const auto& Make : MakeInPlace) {
    QDir(TestHome::ConfigDir()).removeRecursively();
    Make();
    EXPECT_EQ(ErrorOf([] { SettingsStore::ReadOutputDir(); }), NotAFile);
    EXPECT_EQ(ErrorOf([] { SettingsStore::ReadIncludeID3(); }), NotAFile);
    EXPECT_EQ(ErrorOf([] { SettingsStore::WriteIncludeID3(true); }), "Failed to set data for 'IncludeID3'");
    EXPECT_EQ(ErrorOf([] { SettingsStore::WriteOutputDir("/music/"); }), "Failed to set data for 'OutputDir'");
    EXPECT_TRUE(QFileInfo::exists(StoreFile()) && !QFileInfo(StoreFile()).isFile());
  }
  QDir(TestHome::ConfigDir()).removeRecursively();
}

// Loading the settings ticks the box, whose handler stores its state: a
// value the store already holds is not written again, so a store the user
// made read-only is not touched (and cannot fail) at every start.
TEST_F(SettingsStoreTest, AValueAlreadyStoredIsNotWrittenAgain)
{
  PlantStore("[General]\nIncludeID3=2\nOutputDir=/music/\n");
  const QByteArray Planted = StoreBytes();
  const auto Inode = [] {
    struct stat Status {};
    return stat(QFile::encodeName(StoreFile()).constData(), &Status) == 0 ? Status.st_ino : 0;
  };
  const auto Before = Inode();
  QFile::setPermissions(StoreFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  EXPECT_EQ(ErrorOf([] { SettingsStore::WriteIncludeID3(true); }), "");  // 2 already reads as ticked
  EXPECT_EQ(ErrorOf([] { SettingsStore::WriteOutputDir("/music/"); }), "");
  EXPECT_EQ(Inode(), Before);
  EXPECT_EQ(StoreBytes(), Planted);
  QFile::setPermissions(StoreFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A different value is written as always.
  SettingsStore::WriteIncludeID3(false);
  EXPECT_EQ(SettingsStore::ReadIncludeID3(), false);
  EXPECT_NE(StoreBytes(), Planted);
}

TEST_F(SettingsStoreTest, AWriteCutShortLeavesThePreviousStore)
{
  SettingsStore::WriteOutputDir("/music/");
  SettingsStore::WriteIncludeID3(true);
  const QByteArray Previous = StoreBytes();
  const QString LongFolder = "/" + QString(400, 'x') + "/";
  {
    FileSizeLimit Limit(Previous.size() + 100);  // room for the scratch copy, not for the new store
    EXPECT_EQ(ErrorOf([&] { SettingsStore::WriteOutputDir(LongFolder); }), "Failed to set data for 'OutputDir'");
  }
  EXPECT_EQ(StoreBytes(), Previous);
  EXPECT_EQ(SettingsStore::ReadOutputDir(), "/music/");
  EXPECT_EQ(FilesInStoreFolder(), QStringList{"Trimbrook.conf"});
  // Once there is room again the same write goes through.
  SettingsStore::WriteOutputDir(LongFolder);
  EXPECT_EQ(SettingsStore::ReadOutputDir(), LongFolder);
  EXPECT_EQ(SettingsStore::ReadIncludeID3(), true);
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeCreatedIsReported)
{
  QDir().mkpath(TestHome::ConfigDir());
  QFile Blocker(StoreFolder());  // a file where the store's folder belongs
  ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
  Blocker.close();
  EXPECT_EQ(ErrorOf([] { SettingsStore::WriteOutputDir("/music/"); }), "Failed to set data for 'OutputDir'");
  EXPECT_EQ(ErrorOf([] { SettingsStore::WriteIncludeID3(false); }), "Failed to set data for 'IncludeID3'");
}

TEST_F(SettingsStoreTest, AReadOnlyStoreFolderKeepsThePreviousStore)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "folder permissions do not stop root";
  SettingsStore::WriteIncludeID3(false);
  const QByteArray Previous = StoreBytes();
  QFile::setPermissions(StoreFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const std::string Error = ErrorOf([] { SettingsStore::WriteIncludeID3(true); });
  QFile::setPermissions(StoreFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(Error, "Failed to set data for 'IncludeID3'");
  EXPECT_EQ(StoreBytes(), Previous);
  EXPECT_EQ(SettingsStore::ReadIncludeID3(), false);
}
