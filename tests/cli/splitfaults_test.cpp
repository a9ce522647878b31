// A split is all or nothing. Whatever goes wrong while its pieces are
// written or named (a full or failing disk, a signal, few open files,
// another split into the same folder), the folder afterwards holds either
// the whole new set, and the cutter exits 0, or exactly what it held
// before, and the cutter says why. A single cut is undone the same way.
// Faults come from faultinjector.cpp.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "testtools.h"

namespace {

constexpr int PieceCount = 150;
const char* const Source = "cbr_info_44k.mp3";

// What a folder holds: each name with the bytes of its file, or with the
// target of its symbolic link.
using TFolderState = std::map<std::string, std::string>;

TFolderState StateOf(const std::filesystem::path& Folder)
{
  TFolderState State;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
    const auto Name = Entry.path().filename().string();
    if (Entry.is_symlink()) {
      State[Name] = "link to " + std::filesystem::read_symlink(Entry.path()).string();
    } else {
      const auto Bytes = ReadAll(Entry.path().string());
      State[Name].assign(Bytes.begin(), Bytes.end());
    }
  }
  return State;
}

// The names whose entries differ, "" when none does.
std::string Differences(const TFolderState& Found, const TFolderState& Expected)
{
  std::string Names;
  for (const auto& [Name, Content] : Found)
    if (const auto Other = Expected.find(Name); Other == Expected.end() || Other->second != Content)
      Names += " " + Name + (Other == Expected.end() ? " (not expected)" : " (differs)");
  for (const auto& [Name, Content] : Expected)
    if (!Found.contains(Name))
      Names += " " + Name + " (missing)";
  return Names;
}

struct TRun {
  int Status = -1;  // the exit status, or 128 + the signal that ended it
  std::string Err;
};

// Runs the cutter through the shell, with Prefix in front of it (variables,
// ulimit), and tells how it ended.
TRun RunCutter(const std::string& Prefix, const std::string& Arguments)
{
  const auto Result = RunSplit("{ " + Prefix + " " + Cutter(Arguments) + " >/dev/null; echo \"status=$?\" >&2; }");
  TRun Run;
  const size_t Status = Result.Err.rfind("status=");
  if (Status != std::string::npos) {
    Run.Status = std::stoi(Result.Err.substr(Status + 7));
    Run.Err = Result.Err.substr(0, Status);
  }
  return Run;
}

std::string SplitArguments(const std::string& SourcePath, const std::filesystem::path& Out, bool Overwrite)
{
  return "split " + Quoted(SourcePath) + " --count " + std::to_string(PieceCount) + " --name '{n}' --out " +
         Quoted(Out) + (Overwrite ? " --overwrite" : "");
}

// The environment that loads the fault injector; the sanitizers' runtime
// then does not come first, which they are told is fine.
std::string WithFault(const std::string& Fault, const std::filesystem::path& Folder)
{
  return "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD=" +
         ShellQuoted(TRIMBROOK_FAULT_INJECTOR) + " TRIMBROOK_TEST_FAULT=" + ShellQuoted(Fault) +
         " TRIMBROOK_TEST_FAULT_DIR=" + Quoted(Folder);
}

int PermissionsOf(const std::string& Path)
{
  struct stat Info;
  return ::stat(Path.c_str(), &Info) == 0 ? static_cast<int>(Info.st_mode & 0777) : -1;
}

class SplitFaults : public testing::Test {
protected:
  // Each source's pieces as a split without faults writes them.
  static const TFolderState& Pieces(const std::string& SourceName)
  {
    static std::map<std::string, TFolderState> Made;
    if (!Made.contains(SourceName)) {
      TTempDir Dir;
      const auto Run = RunCutter("", SplitArguments(Fixture(SourceName), Dir.Path(), false));
      EXPECT_EQ(Run.Status, 0) << Run.Err;
      Made[SourceName] = StateOf(Dir.Path());
      EXPECT_EQ(Made[SourceName].size(), size_t{PieceCount});
    }
    return Made[SourceName];
  }
};

struct TFaultCase {
  const char* Name;
  const char* Fault;      // for the injector; "" for none
  int Status;             // 0, 1, or 128 + a signal
  const char* Message;    // part of the error; nullptr where a signal ends the cutter unheard
  bool Overwrite = true;  // over two files that hold pieces' names
  bool FewFiles = false;  // ulimit -n 64: most pieces wait closed for their names
};

std::ostream& operator<<(std::ostream& Stream, const TFaultCase& Case)
{
  return Stream << Case.Name << " [" << Case.Fault << "]";
}

// The calls are counted over a split of 150 pieces: 300 writes, then
// 150 syncs, then the names (two of them swapped with the files that held
// them), 150 closes, the folder's sync.
TEST_F(SplitFaults, EitherTheWholeSetOrTheFolderAsItWas)
{
  const TFaultCase Cases[] = {
      {"no fault", "", 0, ""},
      {"full disk while writing", "write 200 ENOSPC", 1, "Stream write error"},
      {"full disk making a piece", "openat 75 ENOSPC", 1, "075.mp3\". No space left on device"},
      {"a piece's sync fails", "fsync 75 EIO", 1, "Stream write error"},
      {"a link fails", "linkat 100 EIO", 1, "100.mp3\". Input/output error"},
      {"a swap with an old file fails", "renameat2 2 ENOSPC", 1, "100.mp3\". No space left on device"},
      {"a close after the names fails", "close 75 EIO", 1, "Stream write error"},
      {"the folder's sync fails", "dirsync 1 EIO", 1, "Cannot sync folder"},
      {"the folder cannot be synced at all", "dirsync 1 EINVAL", 0, ""},
      {"no swaps: old files moved aside", "renameat2 1 EINVAL", 0, ""},
      {"no swaps, then a link fails", "renameat2 1 EINVAL; linkat 120 EIO", 1, "120.mp3\". Input/output error"},
      {"SIGTERM while writing", "write 150 SIGTERM", 128 + SIGTERM, nullptr},
      {"SIGINT while naming", "linkat 75 SIGINT", 128 + SIGINT,
       "Interrupted by SIGINT while the pieces were being named"},
      {"SIGHUP once all are named", "dirsync 1 SIGHUP", 128 + SIGHUP, "Interrupted by SIGHUP"},
      {"few open files", "", 0, "", true, true},
      {"few open files, SIGTERM while writing", "write 150 SIGTERM", 128 + SIGTERM, nullptr, true, true},
      {"few open files, naming a closed piece fails", "renameat2 60 EIO", 1, "Input/output error", true, true},
      {"keeping files, a link fails", "linkat 75 EIO", 1, "075.mp3\". Input/output error", false},
  };
  const TFolderState& Expected = Pieces(Source);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case));
    TTempDir Dir;
    WriteAll(Dir / "notes.txt", std::vector<uint8_t>{'k', 'e', 'e', 'p'});
    if (Case.Overwrite) {
      WriteAll(Dir / "003.mp3", std::vector<uint8_t>{'o', 'l', 'd'});
      ::chmod((Dir / "003.mp3").c_str(), 0600);
      std::filesystem::create_symlink("notes.txt", Dir / "100.mp3");
    }
    const TFolderState Before = StateOf(Dir.Path());
    const std::string Prefix = std::string(Case.FewFiles ? "ulimit -n 64; " : "") + WithFault(Case.Fault, Dir.Path());
    const auto Run = RunCutter(Prefix, SplitArguments(Fixture(Source), Dir.Path(), Case.Overwrite));
    EXPECT_EQ(Run.Status, Case.Status) << Run.Err;
    if (Case.Status == 0) {
      TFolderState After = Expected;
      After["notes.txt"] = "keep";
      EXPECT_EQ(Differences(StateOf(Dir.Path()), After), "");
      if (Case.Overwrite) {
        EXPECT_EQ(PermissionsOf(Dir / "003.mp3"), 0600);
      }
      continue;
    }
    EXPECT_EQ(Differences(StateOf(Dir.Path()), Before), "");
    if (Case.Message) {
      const std::string Outcome = Case.Overwrite
                                      ? "; nothing was written; the 2 files that were there are as they were\n"
                                      : "; nothing was written\n";
      EXPECT_NE(Run.Err.find(Case.Message), std::string::npos) << Run.Err;
      EXPECT_NE(Run.Err.find(Outcome), std::string::npos) << Run.Err;
    }
  }
}

// Four splits of four sources into one folder at once, two of them with
// --overwrite: the folder ends with one run's whole set. A run that kept
// existing files and lost the race says so and writes nothing; a run whose
// set was replaced afterwards was replaced by one with --overwrite.
TEST_F(SplitFaults, ConcurrentSplitsLeaveOneWholeSet)
{
  const std::string Sources[] = {"cbr_info_44k.mp3", "vbr_stereo_44k.mp3", "cbr_plain_44k.mp3", "cbr_48k.mp3"};
  const bool Overwrites[] = {false, true, false, true};
  for (const auto& Name : Sources)
    Pieces(Name);
  for (int Round = 0; Round < 3; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    TTempDir Dir, Logs;
    std::string Script;
    for (int i = 0; i < 4; ++i)
      Script += "{ " + Cutter(SplitArguments(Fixture(Sources[i]), Dir.Path(), Overwrites[i])) + " >/dev/null 2>" +
                Quoted(Logs.Path() / std::to_string(i)) + "; echo $? >" +
                Quoted(Logs.Path() / ("status" + std::to_string(i))) + "; } & ";
    RunSplit(Script + "wait");

    const TFolderState Final = StateOf(Dir.Path());
    int Winner = -1;
    for (int i = 0; i < 4; ++i)
      if (Differences(Final, Pieces(Sources[i])).empty())
        Winner = i;
    ASSERT_GE(Winner, 0) << "no run's whole set:" << Differences(Final, Pieces(Sources[0]));
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(Sources[i]);
      const auto Status = ReadAll(Logs / ("status" + std::to_string(i)));
      const auto Err = ReadAll(Logs / std::to_string(i));
      const std::string Message(Err.begin(), Err.end());
      if (std::string(Status.begin(), Status.end()) == "0\n") {
        EXPECT_TRUE(i == Winner || Overwrites[Winner]) << "exited 0, but its set is not there";
        continue;
      }
      EXPECT_NE(i, Winner);
      EXPECT_FALSE(Overwrites[i]) << Message;
      EXPECT_NE(Message.find("already exists; nothing was written"), std::string::npos) << Message;
    }
  }
}

// A symbolic link under a piece's name is replaced itself: the piece never
// lands outside the output folder. Without --overwrite, a link (even one
// that leads nowhere) holds the name.
TEST_F(SplitFaults, OverwriteReplacesALinkNeverWhatItLeadsTo)
{
  TTempDir Outside, Dir;
  WriteAll(Outside / "victim.mp3", std::vector<uint8_t>{'v', 'i', 'c', 't', 'i', 'm'});
  std::filesystem::create_symlink(Outside / "victim.mp3", Dir / "002.mp3");
  std::filesystem::create_symlink(Outside / "new.mp3", Dir / "149.mp3");
  const TFolderState Before = StateOf(Dir.Path());

  const auto Kept = RunCutter("", SplitArguments(Fixture(Source), Dir.Path(), false));
  EXPECT_EQ(Kept.Status, 1);
  EXPECT_NE(Kept.Err.find("002.mp3\" already exists; nothing was written"), std::string::npos) << Kept.Err;
  EXPECT_EQ(Differences(StateOf(Dir.Path()), Before), "");

  const auto Replaced = RunCutter("", SplitArguments(Fixture(Source), Dir.Path(), true));
  EXPECT_EQ(Replaced.Status, 0) << Replaced.Err;
  EXPECT_EQ(Differences(StateOf(Dir.Path()), Pieces(Source)), "");
  EXPECT_EQ(StateOf(Outside.Path()), (TFolderState{{"victim.mp3", "victim"}}));
}

// A single cut names its file the same way: when the file fails as it is
// closed, or the folder cannot be synced, once the new file has its name,
// the old one is put back. A file system that cannot sync folders at all
// is taken at its word.
TEST_F(SplitFaults, ACutThatCannotFinishPutsTheOldFileBack)
{
  const struct {
    const char* Fault;
    int Status;
    const char* Message;
  } Cases[] = {{"close 1 EIO", 1, "Stream write error"},
               {"dirsync 1 EIO", 1, "Cannot sync folder"},
               {"dirsync 1 EINVAL", 0, ""}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fault);
    TTempDir Dir;
    WriteAll(Dir / "cut.mp3", std::vector<uint8_t>{'o', 'l', 'd'});
    const auto Run = RunCutter(WithFault(Case.Fault, Dir.Path()),
                               "cut " + Quoted(Fixture(Source)) + " 2 4 " + Quoted(Dir / "cut.mp3") + " --overwrite");
    EXPECT_EQ(Run.Status, Case.Status) << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Message), std::string::npos) << Run.Err;
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"cut.mp3"});
    if (Case.Status != 0)
      EXPECT_EQ(ReadAll(Dir / "cut.mp3"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    else
      EXPECT_EQ(DecoderComplaints(Dir / "cut.mp3"), "");
  }
}

// A signal that reaches another thread of the program while a batch is
// being named waits for the batch: it takes its names back, then the
// program ends as the signal ends it.
TEST_F(SplitFaults, ASignalToAnotherThreadWaitsForTheNames)
{
  const struct {
    const char* Fault;
    int Signal;
  } Cases[] = {{"linkat 10 SIGTERM", SIGTERM}, {"linkat 1 SIGINT", SIGINT}, {"write 150 SIGHUP", SIGHUP}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Fault);
    TTempDir Dir;
    const std::string Program = ShellQuoted(TRIMBROOK_BATCH_ON_THREAD) + " " + Quoted(Fixture(Source)) + " " +
                                Quoted(Dir.Path()) + " " + std::to_string(PieceCount);
    const auto Result = RunSplit("{ " + WithFault(Case.Fault, Dir.Path()) + " " + Program + "; echo status=$? >&2; }");
    EXPECT_NE(Result.Err.find("status=" + std::to_string(128 + Case.Signal)), std::string::npos) << Result.Err;
    EXPECT_TRUE(Dir.Files().empty());
  }
}

// A split or a trim that writes nothing takes away the folders it made for
// its output, also when a signal ends it; a folder that was there stays.
TEST_F(SplitFaults, FoldersMadeForNothingAreRemoved)
{
  TTempDir Dir;
  const auto Out = Dir.Path() / "made" / "for" / "pieces";
  const struct {
    const char* Fault;
    int Status;
  } Splits[] = {{"write 200 ENOSPC", 1}, {"write 150 SIGTERM", 128 + SIGTERM}, {"linkat 75 SIGINT", 128 + SIGINT}};
  for (const auto& Split : Splits) {
    SCOPED_TRACE(Split.Fault);
    const auto Run = RunCutter(WithFault(Split.Fault, Dir.Path()), SplitArguments(Fixture(Source), Out, false));
    EXPECT_EQ(Run.Status, Split.Status) << Run.Err;
    EXPECT_TRUE(Dir.Files().empty());
  }

  // The folders that the pieces' names make inside --out go the same way,
  // whether the writing or the naming fails.
  for (const char* Fault : {"write 10 ENOSPC", "linkat 5 EIO", "write 10 SIGTERM"}) {
    SCOPED_TRACE(Fault);
    const auto Run =
        RunCutter(WithFault(Fault, Dir.Path()),
                  "split " + Quoted(Fixture(Source)) + " --count 8 --name '{n}/part {n}' --out " + Quoted(Out));
    EXPECT_NE(Run.Status, 0) << Run.Err;
    EXPECT_TRUE(Dir.Files().empty());
  }

  WriteAll(Dir / "bad.mp3", std::vector<uint8_t>(1000, 'x'));
  const auto Trim =
      RunCutter("", "trim " + Quoted(Dir / "bad.mp3") + " --out " + Quoted(Dir / "trimmed/out") + " --start 1");
  EXPECT_EQ(Trim.Status, 1);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"bad.mp3"});
}

}  // namespace
