// A program that does not ask the engine to clean up on signals keeps its
// own: the engine installs no handler, not even while it holds hidden files
// that a signal would leave behind, and a signal that arrives while a batch
// is being named is the program's, delivered once the names are given.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <pthread.h>

#include "mp3cut.h"
#include "tempfile.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

volatile sig_atomic_t HangUps = 0;

void CountHangUp(int)
{
  HangUps = HangUps + 1;
}

// The program's dispositions for the test: SIGHUP handled, the others at
// their default action; put back as they were afterwards.
class TProgramSignals {
public:
  TProgramSignals()
  {
    for (size_t i = 0; i < std::size(CleanupSignals); ++i) {
      struct sigaction Own = {};
      Own.sa_handler = CleanupSignals[i] == SIGHUP ? CountHangUp : SIG_DFL;
      sigemptyset(&Own.sa_mask);
      sigaction(CleanupSignals[i], &Own, &FBefore[i]);
    }
  }
  ~TProgramSignals()
  {
    for (size_t i = 0; i < std::size(CleanupSignals); ++i)
      sigaction(CleanupSignals[i], &FBefore[i], nullptr);
  }

private:
  struct sigaction FBefore[std::size(CleanupSignals)];
};

// Temporary files with hidden names, which are registered for the cleanup.
struct TNamedTempFiles {
  TNamedTempFiles() { SetUnnamedTempFilesEnabled(false); }
  ~TNamedTempFiles() { SetUnnamedTempFilesEnabled(true); }
};

TCutRequest PieceOf(const TMp3Source& Source, double From, double To)
{
  TCutRequest Request;
  Request.Start = Source.SampleAt(From);
  Request.End = Source.SampleAt(To);
  return Request;
}

TEST(Signals, WithoutTheCleanupTheProgramKeepsItsOwn)
{
  const TProgramSignals Program;
  const TNamedTempFiles Named;
  TTempDir Dir;
  TMp3Source Source(Fixture("cbr_info_44k.mp3"));
  Source.Cut(PieceOf(Source, 0, 5), Dir / "cut.mp3");

  sigset_t HangUp, Saved;
  sigemptyset(&HangUp);
  sigaddset(&HangUp, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &HangUp, &Saved);
  HangUps = 0;
  raise(SIGHUP);  // pending all through the naming
  {
    TCutBatch Batch(Source, Dir.Path().string());
    Batch.Add(PieceOf(Source, 0, 5), "1.mp3");
    Batch.Add(PieceOf(Source, 5, 10), "2.mp3");
    EXPECT_NO_THROW(Batch.Commit());
  }
  pthread_sigmask(SIG_SETMASK, &Saved, nullptr);
  EXPECT_EQ(HangUps, 1);
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"1.mp3", "2.mp3", "cut.mp3"}));

  for (const int Signal : CleanupSignals) {
    SCOPED_TRACE(strsignal(Signal));
    struct sigaction Now = {};
    sigaction(Signal, nullptr, &Now);
    EXPECT_EQ(Now.sa_handler, Signal == SIGHUP ? CountHangUp : SIG_DFL);
  }
}

}  // namespace
