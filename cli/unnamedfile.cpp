/*
 * Opens a nameless scratch file in the temporary folder, first by asking the kernel for one, then
 * by creating a named file and unlinking it while its descriptor stays open.
 */
#include "unnamedfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

std::string TempFolder()
{
  const char* Folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return Folder && *Folder ? Folder : "/tmp";
}

int UnnamedTempFile()
{
  const std::string Folder = TempFolder();
  int File = ::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (File >= 0)
    return File;
  // File systems without O_TMPFILE: a fresh name, given up at once.
  std::string Name = Folder + "/trimbrook-XXXXXX";
  File = ::mkostemp(Name.data(), O_CLOEXEC);
  if (File < 0)
    throw std::runtime_error("Cannot make a temporary file in \"" + Folder + "\": " + std::strerror(errno));
  ::unlink(Name.c_str());
  return File;
}
