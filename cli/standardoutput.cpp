/*
 * Makes the piece in an unnamed temporary file and copies it to standard output once the cut has
 * succeeded. CutToStandardOutput runs the steps in that order, and the temporary file is closed on
 * every way out. A failed cut therefore leaves the output untouched, while a failed copy may not.
 */
#include "standardoutput.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "unnamedfile.h"
#include "usage.h"

namespace {

constexpr size_t BlockSize = size_t{1} << 20;

// Closes the file when the cut is done with it, however it ends.
struct TClosedAtEnd {
  int File;
  ~TClosedAtEnd() { ::close(File); }
};

void WriteOut(const char* Bytes, size_t Count)
{
  while (Count > 0) {
    const ssize_t Put = ::write(STDOUT_FILENO, Bytes, Count);
    if (Put < 0 && errno == EINTR)
      continue;
    // Zero bytes written sets no errno, so it is reported as lack of space.
    if (Put <= 0)
      throw std::runtime_error(std::string("Cannot write to standard output: ") +
                               std::strerror(Put == 0 ? ENOSPC : errno));
    Bytes += Put;
    Count -= static_cast<size_t>(Put);
  }
}

void CopyOut(int File)
{
  std::vector<char> Block(BlockSize);
  // Reading at an offset of its own makes the copy start at the first byte, wherever the cut left
  // the file's position.
  for (off_t At = 0;;) {
    const ssize_t Got = ::pread(File, Block.data(), Block.size(), At);
    if (Got < 0 && errno == EINTR)
      continue;
    if (Got < 0)
      throw std::runtime_error(std::string("Cannot read the piece back: ") + std::strerror(errno));
    if (Got == 0)
      return;
    WriteOut(Block.data(), static_cast<size_t>(Got));
    At += Got;
  }
}

}  // namespace

void RefuseTerminalOutput()
{
  if (::isatty(STDOUT_FILENO))
    throw EUsage("Standard output is a terminal: send the piece to a file (> piece.mp3) or a pipe");
}

int64_t CutToStandardOutput(trimbrook::TMp3Source& Source, const trimbrook::TCutRequest& Request)
{
  // Checked before the temporary file is made, so no cut is done in vain.
  RefuseTerminalOutput();
  const TClosedAtEnd Piece{UnnamedTempFile()};
  const int64_t Size = Source.CutInto(Request, Piece.File, StandardOutputShown);
  CopyOut(Piece.File);
  return Size;
}
