// Faults in the middle of a cut: the cutter killed by a signal or stopped by
// a file size limit while it writes, and a source that another program
// changes while it is being cut. Each leaves the target folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string_view>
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

// Whether the cut is writing into Folder: in a file without a name, which
// process Pid has open, or in the named stand-in, a hidden ".tb" file.
bool CutIsWriting(pid_t Pid, const TTempDir& Folder, bool Unnamed)
{
  if (!Unnamed) {
    const auto Files = Folder.Files();
    return std::any_of(Files.begin(), Files.end(), [](const std::string& Name) { return Name.starts_with(".tb"); });
  }
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", Error)) {
    const auto Link = std::filesystem::read_symlink(Entry.path(), Error).string();
    if (Link.starts_with(Folder.Path().string() + "/") && Link.ends_with(" (deleted)"))
      return true;
  }
  return false;
}

// This process's environment, and for the named stand-in the fault injector
// that makes the cutter's file system one without unnamed files; the
// sanitizers' runtime then does not come first, which they are told is fine.
std::vector<std::string> CutterEnvironment(bool Unnamed)
{
  std::vector<std::string> Environment;
  std::string SanitizerOptions = "ASAN_OPTIONS=";
  for (char** Variable = environ; *Variable; ++Variable) {
    const std::string_view Text = *Variable;
    if (Unnamed || !Text.starts_with(SanitizerOptions))
      Environment.emplace_back(Text);
    else
      SanitizerOptions = std::string(Text) + ":";
  }
  if (!Unnamed) {
    Environment.push_back(SanitizerOptions + "verify_asan_link_order=0");
    Environment.push_back(std::string("LD_PRELOAD=") + TRIMBROOK_FAULT_INJECTOR);
    Environment.push_back("TRIMBROOK_TEST_FAULT=tmpfile 0 EOPNOTSUPP");
  }
  return Environment;
}

struct TInterruption {
  const char* Name;
  int Signal;    // sent once the cut writes; or, with FileSizeLimit, the one expected
  bool Unnamed;  // the unnamed temporary file, or the named stand-in
  bool FileSizeLimit = false;
};

// The cutter, run on the whole long file over an existing target, is
// stopped while it writes. The signal ends it (the handler for the named
// file re-raises it), and the folder holds the old target only.
TEST_F(CutFaults, InterruptedCutLeavesNothing)
{
  const TInterruption Cases[] = {
      {"SIGKILL", SIGKILL, true},
      {"SIGINT", SIGINT, true},
      {"SIGTERM", SIGTERM, true},
      {"SIGHUP", SIGHUP, true},
      {"file size limit", SIGXFSZ, true, true},
      {"SIGINT, named", SIGINT, false},
      {"SIGTERM, named", SIGTERM, false},
      {"SIGHUP, named", SIGHUP, false},
      {"file size limit, named", SIGXFSZ, false, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTempDir Dir;
    WriteAll(Dir / "cut.mp3", OldContent);
    const std::string Command = std::string("ulimit -c 0; ") + (Case.FileSizeLimit ? "ulimit -f 20000; " : "") +
                                "exec " + ShellQuoted(TRIMBROOK_CUT_PROGRAM) + " cut " + ShellQuoted(LongSource()) +
                                " 0 99999 " + ShellQuoted(Dir / "cut.mp3") + " --overwrite >/dev/null 2>&1";
    auto Environment = CutterEnvironment(Case.Unnamed);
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
    const int Spawned =
        posix_spawn(&Pid, "/bin/sh", nullptr, &Attributes, const_cast<char**>(Arguments), EnvironmentPointers.data());
    posix_spawnattr_destroy(&Attributes);
    ASSERT_EQ(Spawned, 0);
    if (!Case.FileSizeLimit) {
      const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      bool Writing = false;
      while (!(Writing = CutIsWriting(Pid, Dir, Case.Unnamed)) && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      EXPECT_TRUE(Writing) << "no sign of the cut's file";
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

}  // namespace
