// Progress of a long run (a split of a big file), on stderr: only when
// stderr is a terminal, and only once the run has taken more than a second,
// so scripts and quick runs see nothing of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>

class TProgress {
public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  // Shows the progress on Stream if it is a terminal, a second after the
  // start by Clock.
  explicit TProgress(std::FILE* Stream = stderr, TClock Clock = std::chrono::steady_clock::now);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // The silences are being looked for: Done of Total samples decoded.
  void Searching(int64_t Done, int64_t Total);
  // Piece (counted from 1) of Count is being written; BytesWritten by the
  // pieces before it.
  void Writing(int64_t Piece, int64_t Count, int64_t BytesWritten);
  // Clears the progress line, if one was shown.
  void Finish();

private:
  void Show(const char* Line);

  std::FILE* FStream;
  TClock FClock;
  bool FToTerminal;
  bool FShown = false;
  std::chrono::steady_clock::time_point FShowFrom;
};
