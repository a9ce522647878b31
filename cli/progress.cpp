#include "progress.h"

#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#include <io.h>  // isatty, which Windows keeps here
#else
#include <unistd.h>
#endif

namespace {

std::chrono::milliseconds QuietTime()
{
  if (const char* Setting = std::getenv("TRIMBROOK_PROGRESS_AFTER_MS"))
    return std::chrono::milliseconds(std::atoll(Setting));
  return std::chrono::seconds(1);
}

} // namespace

TProgress::TProgress()
    : FToTerminal(::isatty(::fileno(stderr)) == 1), FShowFrom(std::chrono::steady_clock::now() + QuietTime())
{
}

TProgress::~TProgress()
{
  Finish();
}

void TProgress::Searching(int64_t Done, int64_t Total)
{
  char Line[64];
  std::snprintf(Line, sizeof Line, "looking for silences: %lld %%",
                static_cast<long long>(Total > 0 ? Done * 100 / Total : 0));
  Show(Line);
}

void TProgress::Writing(int64_t Piece, int64_t Count, int64_t BytesWritten)
{
  char Line[96];
  std::snprintf(Line, sizeof Line, "piece %lld of %lld, %.1f MB written", static_cast<long long>(Piece),
                static_cast<long long>(Count), static_cast<double>(BytesWritten) / 1e6);
  Show(Line);
}

void TProgress::Show(const char* Line)
{
  if (!FToTerminal || std::chrono::steady_clock::now() < FShowFrom)
    return;
  // \r and the erase-line sequence rewrite the one line in place.
  std::fprintf(stderr, "\r\033[K%s", Line);
  std::fflush(stderr);
  FShown = true;
}

void TProgress::Finish()
{
  if (FShown)
    std::fputs("\r\033[K", stderr);
  FShown = false;
}
