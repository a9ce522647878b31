// Faults in the middle of a cut: the cutter killed by a signal or stopped by
// a file size limit while it writes, and a source that another program
// changes while it is being cut. Each leaves the target folder as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

extern char** environ;

namespace {

const std::vector<uint8_t> OldContent = {'o', 'l', 'd'};

// A CBR stream of about Bytes bytes: the audio frames of a lame file again
// and again. Big enough that a cut of all of it is still writing when a
// test acts on it.
void MakeLongCbrFile(const std::string& Path, size_t Bytes)
{
  const auto Source = ReadAll(Fixture("cbr_plain_44k.mp3"));
  const auto Frames = WalkFrames(Source, 0, static_cast<int64_t>(Source.size()));
  const std::span Audio(Source.data() + Frames.Offsets.front(), Source.data() + Frames.End);
  std::vector<uint8_t> Long;
  Long.reserve(Bytes + Audio.size());
  while (Long.size() < Bytes)
    Long.insert(Long.end(), Audio.begin(), Audio.end());
  WriteAll(Path, Long);
}

class CutFaults : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    SourceDir = std::make_unique<TTempDir>();
    MakeLongCbrFile(*SourceDir / "long.mp3", 160u << 20);
  }
  static void TearDownTestSuite() { SourceDir.reset(); }
  static std::string LongSource() { return *SourceDir / "long.mp3"; }

  static std::unique_ptr<TTempDir> SourceDir;
};
std::unique_ptr<TTempDir> CutFaults::SourceDir;

// Whether process Pid has a file open that has no name (yet) in Folder, or
// Folder holds a temporary file: either way the cut is writing.
bool CutIsWriting(pid_t Pid, const TTempDir& Folder)
{
  for (const auto& Name : Folder.Files())
    if (Name.starts_with(".tb"))
      return true;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", Error)) {
    const auto Link = std::filesystem::read_symlink(Entry.path(), Error).string();
    if (Link.starts_with(Folder.Path().string() + "/") && Link.ends_with(" (deleted)"))
      return true;
  }
  return false;
}

struct TInterruption {
  const char* Name;
  int Signal;              // sent once the cut writes; or, with FileSizeLimit, the one expected
  bool Unnamed;            // the unnamed temporary file, or the named stand-in
  bool FileSizeLimit = false;
};

// The cutter, run on the whole long file over an existing target, is
// stopped while it writes. The signal ends it (the handler for the named
// file re-raises it), and the folder holds the old target only.
TEST_F(CutFaults, InterruptedCutLeavesNothing)
{
  const TInterruption Cases[] = {
      {"SIGKILL", SIGKILL, true},       {"SIGINT", SIGINT, true},
      {"SIGTERM", SIGTERM, true},       {"SIGHUP", SIGHUP, true},
      {"file size limit", SIGXFSZ, true, true},
      {"SIGINT, named", SIGINT, false}, {"SIGTERM, named", SIGTERM, false},
      {"SIGHUP, named", SIGHUP, false}, {"file size limit, named", SIGXFSZ, false, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTempDir Dir;
    WriteAll(Dir / "cut.mp3", OldContent);
    const std::string Command = std::string("ulimit -c 0; ") + (Case.FileSizeLimit ? "ulimit -f 20000; " : "") + "exec " +
                                ShellQuoted(TRIMBROOK_CUT_PROGRAM) + " cut " + ShellQuoted(LongSource()) +
                                " 0 99999 " + ShellQuoted(Dir / "cut.mp3") + " >/dev/null 2>&1";
    std::vector<std::string> Environment;
    for (char** Variable = environ; *Variable; ++Variable)
      Environment.emplace_back(*Variable);
    Environment.emplace_back(std::string("TRIMBROOK_NO_UNNAMED_TEMP=") + (Case.Unnamed ? "0" : "1"));
    std::vector<char*> EnvironmentPointers;
    for (auto& Variable : Environment)
      EnvironmentPointers.push_back(Variable.data());
    EnvironmentPointers.push_back(nullptr);
    const char* Arguments[] = {"/bin/sh", "-c", Command.c_str(), nullptr};
    // Signals that the test runner ignores would stay ignored in the cutter.
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Defaults;
    sigemptyset(&Defaults);
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ})
      sigaddset(&Defaults, Signal);
    posix_spawnattr_setsigdefault(&Attributes, &Defaults);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t Pid = 0;
    const int Spawned = posix_spawn(&Pid, "/bin/sh", nullptr, &Attributes, const_cast<char**>(Arguments),
                                    EnvironmentPointers.data());
    posix_spawnattr_destroy(&Attributes);
    ASSERT_EQ(Spawned, 0);
    if (!Case.FileSizeLimit) {
      const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!CutIsWriting(Pid, Dir) && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      kill(Pid, Case.Signal);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Case.Signal) << "status " << Status;
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"cut.mp3"});
    EXPECT_EQ(ReadAll(Dir / "cut.mp3"), OldContent);
  }
}

// Frames read from a file that someone writes into meanwhile may be half
// old, half new: such a cut fails, whether the file was written in place
// or replaced under its name, and leaves no target.
TEST_F(CutFaults, SourceChangedDuringTheCutFailsIt)
{
  TTempDir Dir;
  const std::string Source = Dir / "source.mp3";
  std::filesystem::copy_file(LongSource(), Source);
  const std::string Message = "\"" + Source + "\" changed while it was being cut";
  {
    SCOPED_TRACE("written in place");
    TMp3Source Mp3(Source);
    std::atomic<bool> Done = false;
    std::thread Writer([&] {
      const int Handle = ::open(Source.c_str(), O_WRONLY);
      uint8_t Byte = 0;
      ::pread(Handle, &Byte, 1, 4096);
      while (!Done) {
        ::pwrite(Handle, &Byte, 1, 4096);  // the same byte: only the times tell
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ::close(Handle);
    });
    try {
      TCutRequest Whole;
      Whole.Layout = TCutLayout::FramesOnly;
      Mp3.Cut(Whole, Dir / "cut.mp3");
      ADD_FAILURE() << "no error";
    } catch (const EFileStreamError& Error) {
      EXPECT_EQ(Error.what(), Message);
      EXPECT_EQ(Error.Kind(), EFileStreamError::TKind::Changed);
    }
    Done = true;
    Writer.join();
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"source.mp3"});
  }
  {
    SCOPED_TRACE("replaced by rename");
    TMp3Source Mp3(Source);
    std::filesystem::copy_file(Source, Dir / "new.mp3");
    std::filesystem::rename(Dir / "new.mp3", Source);
    try {
      Mp3.Cut(PieceOf(Mp3, 0, 10), Dir / "cut.mp3");
      ADD_FAILURE() << "no error";
    } catch (const EFileStreamError& Error) {
      EXPECT_EQ(Error.what(), Message);
    }
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"source.mp3"});
  }
}

} // namespace
