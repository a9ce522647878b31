/*
 * Formats each progress report into a fixed buffer and draws it through one gate, which lets
 * nothing out unless the stream is a terminal and a second has passed since construction. Whether
 * a line is standing is remembered, so clearing twice writes nothing more.
 */
#include "progress.h"

#include <utility>

#ifdef _WIN32
#include <io.h>  // isatty, which Windows keeps here
#else
#include <unistd.h>
#endif

// FShowFrom calls FClock while being initialised, so FClock must stay declared before it in the
// class.
TProgress::TProgress(std::FILE* Stream, TClock Clock)
    : FStream(Stream), FClock(std::move(Clock)), FToTerminal(::isatty(::fileno(Stream)) == 1),
      FShowFrom(FClock() + std::chrono::seconds(1))
{
}

TProgress::~TProgress()
{
  Finish();
}

void TProgress::Searching(int64_t Done, int64_t Total)
{
  char Line[64];
  // A Total of 0 gives 0 % instead of a division by zero.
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
  if (!FToTerminal || FClock() < FShowFrom)
    return;
  // \r and the erase-line sequence rewrite the one line in place.
  std::fprintf(FStream, "\r\033[K%s", Line);
  std::fflush(FStream);
  FShown = true;
}

void TProgress::Finish()
{
  if (FShown) {
    std::fputs("\r\033[K", FStream);
    std::fflush(FStream);
  }
  FShown = false;
}
