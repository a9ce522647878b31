// TLevelCache: exact levels kept on disk, given back only for the file as it
// was decoded, never half-written, bounded, and never in the way.
#include "levelcache.h"
#include "testtools.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int64_t Bin = 441;
const std::string Bursts = TRIMBROOK_BURSTS_DIR;

bool Same(const TLevelEnvelope& A, const TLevelEnvelope& B)
{
  const auto Stretches = [](const TLevelEnvelope& Levels) {
    std::vector<std::pair<int64_t, int64_t>> All;
    for (const TDamage& Damage : Levels.Damage)
      All.emplace_back(Damage.Start, Damage.End);
    return All;
  };
  return A.SampleRate == B.SampleRate && A.SamplesPerBin == B.SamplesPerBin && A.SampleCount == B.SampleCount &&
         A.Peak == B.Peak && Stretches(A) == Stretches(B);
}

// The entries in the cache's folder, and anything else it holds.
std::vector<std::string> Entries(const TLevelCache& Cache)
{
  std::vector<std::string> Names;
  for (const auto& Item : fs::directory_iterator(Cache.Folder()))
    Names.push_back(Item.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

// Timestamps of files move in steps of a few milliseconds.
void LetTimePass()
{
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

class LevelCache : public testing::Test {
protected:
  void SetUp() override
  {
    fs::copy_file(Bursts + "/bursts_vbr.mp3", FSong);
    FDecoded = DecodeLevels(FSong, Bin);
  }
  std::string Entry() const { return FCache.Folder() + "/" + Entries(FCache).at(0); }

  TTempDir FFolder;
  std::string FSong = FFolder / "song.mp3";
  TLevelCache FCache{FFolder / "cache"};
  TLevelEnvelope FDecoded;
};

}  // namespace

TEST_F(LevelCache, GivesBackWhatItDecodedExactly)
{
  EXPECT_FALSE(FCache.Find(FSong, Bin));
  EXPECT_TRUE(Same(FCache.Levels(FSong, Bin), FDecoded));
  ASSERT_EQ(Entries(FCache).size(), size_t(1));
  const std::optional<TLevelEnvelope> Kept = FCache.Find(FSong, Bin);
  ASSERT_TRUE(Kept);
  EXPECT_TRUE(Same(*Kept, FDecoded));
  // Kept levels come back without a decoding; Progress hears of them once.
  int Heard = 0;
  EXPECT_TRUE(Same(FCache.Levels(FSong, Bin, nullptr, [&](const TLevelEnvelope&) { ++Heard; }), FDecoded));
  EXPECT_EQ(Heard, 1);
  // Other bins, another path to the same bytes: other entries.
  EXPECT_FALSE(FCache.Find(FSong, Bin * 2));
  const std::string Copy = FFolder / "copy.mp3";
  fs::copy_file(FSong, Copy);
  EXPECT_FALSE(FCache.Find(Copy, Bin));
  // A cancelled decoding is not kept.
  std::atomic<bool> Cancel = true;
  FCache.Levels(Copy, Bin, &Cancel);
  EXPECT_FALSE(FCache.Find(Copy, Bin));
}

// A file that is no longer as it was decoded is decoded again: another
// modification time, size or inode (a file written anew under the name).
TEST_F(LevelCache, AChangedFileIsDecodedAgain)
{
  const std::vector<uint8_t> Bytes = ReadAll(FSong);
  const struct {
    const char* What;
    std::function<void()> Change;
  } Changes[] = {
      {"touched", [&] { fs::last_write_time(FSong, fs::last_write_time(FSong) + std::chrono::seconds(1)); }},
      {"one byte longer",
       [&] {
         const auto Time = fs::last_write_time(FSong);
         std::ofstream(FSong, std::ios::app) << 'x';
         fs::last_write_time(FSong, Time);
       }},
      {"written anew",
       [&] {
         const auto Time = fs::last_write_time(FSong);
         const std::string New = FFolder / "new.mp3";
         WriteAll(New, Bytes);
         fs::last_write_time(New, Time);
         fs::rename(New, FSong);
       }},
  };
  for (const auto& Change : Changes) {
    SCOPED_TRACE(Change.What);
    WriteAll(FSong, Bytes);
    FCache.Levels(FSong, Bin);
    ASSERT_TRUE(FCache.Find(FSong, Bin));
    Change.Change();
    EXPECT_FALSE(FCache.Find(FSong, Bin));
    EXPECT_TRUE(Same(FCache.Levels(FSong, Bin), DecodeLevels(FSong, Bin)));
    EXPECT_TRUE(FCache.Find(FSong, Bin));
    EXPECT_EQ(Entries(FCache).size(), size_t(1));
  }
}

// An entry that is not a whole one of this file is passed over, and the next
// decoding replaces it.
TEST_F(LevelCache, AnEntryThatIsNoneIsPassedOverAndReplaced)
{
  FCache.Levels(FSong, Bin);
  const std::string SongEntry = Entry();
  const std::vector<uint8_t> Good = ReadAll(SongEntry);
  fs::copy_file(Bursts + "/bursts_cbr.mp3", FFolder / "other.mp3");
  FCache.Levels(FFolder / "other.mp3", Bin);
  std::string OtherEntry;
  for (const std::string& Name : Entries(FCache))
    if (FCache.Folder() + "/" + Name != SongEntry)
      OtherEntry = FCache.Folder() + "/" + Name;
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
  } Cases[] = {
      {"empty", {}},
      {"cut short", std::vector<uint8_t>(Good.begin(), Good.begin() + static_cast<ptrdiff_t>(Good.size() / 2))},
      {"one bit of a peak flipped",
       [&] {
         auto Bytes = Good;
         Bytes[Bytes.size() / 2] ^= 0x10;
         return Bytes;
       }()},
      {"text", Text("not levels at all", 5000)},
      {"another file's", ReadAll(OtherEntry)},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    WriteAll(SongEntry, Case.Bytes);
    EXPECT_FALSE(FCache.Find(FSong, Bin));
    EXPECT_TRUE(Same(FCache.Levels(FSong, Bin), FDecoded));
    EXPECT_EQ(ReadAll(SongEntry), Good);
  }
}

// All entries take at most the bound: the ones used longest ago go first.
TEST_F(LevelCache, KeepsToItsBoundDroppingWhatWasUsedLongestAgo)
{
  FCache.Levels(FSong, Bin);
  const auto EntryBytes = static_cast<int64_t>(fs::file_size(Entry()));
  const TLevelCache Small(FCache.Folder(), EntryBytes * 5 / 2);
  const std::string A = FFolder / "a.mp3", B = FFolder / "b.mp3", C = FFolder / "c.mp3";
  for (const std::string& Name : {A, B, C})
    fs::copy_file(FSong, Name);
  fs::remove(Entry());
  Small.Levels(A, Bin);
  LetTimePass();
  Small.Levels(B, Bin);
  LetTimePass();
  EXPECT_TRUE(Small.Find(A, Bin));  // used again: newer than B
  LetTimePass();
  Small.Levels(C, Bin);
  EXPECT_TRUE(Small.Find(A, Bin));
  EXPECT_FALSE(Small.Find(B, Bin));
  EXPECT_TRUE(Small.Find(C, Bin));
  EXPECT_EQ(Entries(Small).size(), size_t(2));
}

// Two programs that keep the same file's levels at once, again and again,
// each removing the entry in between: each finds a whole entry or none, and
// one whole entry is left.
TEST_F(LevelCache, TwoProgramsAtOnceLeaveWholeEntries)
{
  const auto Work = [&] {
    const TLevelCache Cache(FCache.Folder());
    int Wrong = 0;
    for (int Round = 0; Round < 6; ++Round) {
      std::error_code Error;
      for (const auto& Item : fs::directory_iterator(Cache.Folder(), Error))
        fs::remove(Item.path(), Error);
      if (!Same(Cache.Levels(FSong, Bin), FDecoded))
        ++Wrong;
      if (const auto Kept = Cache.Find(FSong, Bin); Kept && !Same(*Kept, FDecoded))
        ++Wrong;
    }
    return Wrong;
  };
  const pid_t Other = fork();
  ASSERT_GE(Other, 0);
  if (Other == 0)
    _exit(Work());
  EXPECT_EQ(Work(), 0);
  int Status = 0;
  ASSERT_EQ(waitpid(Other, &Status, 0), Other);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  EXPECT_EQ(Entries(FCache).size(), size_t(1));
  EXPECT_TRUE(FCache.Find(FSong, Bin));
}

// Where the cache cannot keep anything, the levels come all the same.
TEST_F(LevelCache, AFolderThatCannotBeWrittenOnlyCostsTime)
{
  const std::string Blocked = FFolder / "blocked";
  WriteAll(Blocked, Text("a file where the folder should be"));
  const TLevelCache Cache(Blocked);
  EXPECT_TRUE(Same(Cache.Levels(FSong, Bin), FDecoded));
  EXPECT_FALSE(Cache.Find(FSong, Bin));
  EXPECT_THROW(Cache.Levels(FFolder / "missing.mp3", Bin), std::runtime_error);
}
