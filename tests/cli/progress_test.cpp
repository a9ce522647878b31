// The progress line of a long split: shown on a terminal only, and only
// once the run has taken a second, rewritten in place and cleared at the
// end. A pseudo-terminal stands for the terminal, a clock of the test's
// for the time.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "progress.h"

namespace {

using namespace std::chrono_literals;

// A pseudo-terminal: the program writes to Terminal, the test reads what
// it shows from the other side.
class TPseudoTerminal {
public:
  TPseudoTerminal()
  {
    FMain = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (FMain < 0 || ::grantpt(FMain) != 0 || ::unlockpt(FMain) != 0)
      return;
    if (const char* Name = ::ptsname(FMain))
      Terminal = std::fopen(Name, "w");
  }
  ~TPseudoTerminal()
  {
    if (Terminal)
      std::fclose(Terminal);
    if (FMain >= 0)
      ::close(FMain);
  }
  TPseudoTerminal(const TPseudoTerminal&) = delete;
  TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

  // What was shown since the last call. The terminal passes the bytes on
  // in the background: a mark written behind them tells when all are here.
  std::string Shown()
  {
    std::fputs(Mark, Terminal);
    std::fflush(Terminal);
    std::string Text;
    pollfd Readable = {FMain, POLLIN, 0};
    while (!Text.ends_with(Mark) && ::poll(&Readable, 1, 10000) == 1) {
      char Buffer[256];
      const ssize_t Count = ::read(FMain, Buffer, sizeof Buffer);
      if (Count <= 0)
        break;
      Text.append(Buffer, static_cast<size_t>(Count));
    }
    return Text.ends_with(Mark) ? Text.substr(0, Text.size() - std::strlen(Mark)) : Text + " (unfinished)";
  }

  std::FILE* Terminal = nullptr;

private:
  static constexpr const char* Mark = "<shown>";
  int FMain = -1;
};

TEST(Progress, ShowsOnATerminalOnceASecondHasPassed)
{
  TPseudoTerminal Screen;
  if (!Screen.Terminal)
    GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
  auto Now = std::chrono::steady_clock::time_point{};
  {
    TProgress Progress(Screen.Terminal, [&] { return Now; });
    Now += 900ms;
    Progress.Searching(10, 100);
    Progress.Writing(1, 3, 0);
    EXPECT_EQ(Screen.Shown(), "");
    Now += 100ms;
    Progress.Searching(50, 100);
    EXPECT_EQ(Screen.Shown(), "\r\033[Klooking for silences: 50 %");
    Progress.Writing(2, 3, 1500000);
    EXPECT_EQ(Screen.Shown(), "\r\033[Kpiece 2 of 3, 1.5 MB written");
    Progress.Finish();
    EXPECT_EQ(Screen.Shown(), "\r\033[K");
    Progress.Writing(3, 3, 3000000);
    EXPECT_EQ(Screen.Shown(), "\r\033[Kpiece 3 of 3, 3.0 MB written");
  }
  // Dropped, it clears its line too.
  EXPECT_EQ(Screen.Shown(), "\r\033[K");
}

TEST(Progress, ShowsNothingElsewhere)
{
  std::FILE* File = std::tmpfile();
  ASSERT_NE(File, nullptr);
  auto Now = std::chrono::steady_clock::time_point{};
  {
    TProgress Progress(File, [&] { return Now; });
    Now += 1h;
    Progress.Searching(50, 100);
    Progress.Writing(2, 3, 1500000);
  }
  EXPECT_EQ(std::ftell(File), 0);
  std::fclose(File);
}

}  // namespace
