/*
 * Opens the source by its file name or, for "-", from a copy of standard input. The copy is read
 * block by block until input ends, written in full to an unnamed file and rewound, and the source
 * then gets its descriptor. Reading and keeping fail with different messages, so the user can tell
 * a broken input from a full temporary folder.
 */
#include "standardinput.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "unnamedfile.h"
#include "usage.h"

using trimbrook::TMp3Source;

namespace {

constexpr size_t BlockSize = size_t{1} << 20;

// The error number is passed in, so nothing called while the message is built can change it.
std::runtime_error KeepFailure(int Error)
{
  return std::runtime_error("Cannot keep standard input in \"" + TempFolder() + "\": " + std::strerror(Error) +
                            " (TMPDIR names another folder)");
}

void WriteAll(int File, const char* Bytes, size_t Count)
{
  // A write may take just part of the block; the loop goes on behind what was taken.
  while (Count > 0) {
    const ssize_t Put = ::write(File, Bytes, Count);
    if (Put < 0 && errno == EINTR)
      continue;
    // A write of zero bytes sets no errno, so it is reported as a full disk.
    if (Put <= 0)
      throw KeepFailure(Put == 0 ? ENOSPC : errno);
    Bytes += Put;
    Count -= static_cast<size_t>(Put);
  }
}

// Standard input to its end, in an unnamed file, which is at its start.
int StandardInputCopy()
{
  const int File = UnnamedTempFile();
  try {
    std::vector<char> Block(BlockSize);
    for (;;) {
      const ssize_t Got = ::read(STDIN_FILENO, Block.data(), Block.size());
      if (Got < 0 && errno == EINTR)
        continue;
      if (Got < 0)
        throw std::runtime_error(std::string("Cannot read standard input: ") + std::strerror(errno));
      if (Got == 0)
        break;
      WriteAll(File, Block.data(), static_cast<size_t>(Got));
    }
    // Writing left the position at the end, where a reader would find nothing.
    if (::lseek(File, 0, SEEK_SET) != 0)
      throw KeepFailure(errno);
  } catch (...) {
    ::close(File);
    throw;
  }
  return File;
}

}  // namespace

std::unique_ptr<TMp3Source> OpenSource(const std::string& File)
{
  if (File != StandardStreamName)
    return std::make_unique<TMp3Source>(File);
  // Someone at a terminal would wait for nothing.
  if (::isatty(STDIN_FILENO))
    throw EUsage("Standard input is a terminal: send an MP3 file in (< song.mp3) or through a pipe");
  return std::make_unique<TMp3Source>(StandardInputCopy(), StandardInputShown);
}
