#include "atomicfile.h"

#include "foldernaming.h"

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trimbrook {

namespace {

#ifdef _WIN32
constexpr const char* PathSeparators = "\\/";
#else
constexpr const char* PathSeparators = "/";
#endif

// The folder part of Path, separator included; empty for a bare name.
std::string FolderOf(const std::string& Path)
{
  const size_t Separator = Path.find_last_of(PathSeparators);
  return Separator == std::string::npos ? std::string() : Path.substr(0, Separator + 1);
}

std::string BaseNameOf(const std::string& Path)
{
  return Path.substr(FolderOf(Path).size());
}

#ifdef _WIN32

std::string FinalNameOf(const std::string& TargetName)
{
  return TargetName;
}

#else

// The file that Name stands for: symbolic links followed, as far as they
// lead (a dangling link stands for the file it would name).
std::string FollowLinks(const std::string& Name, const std::string& TargetName)
{
  std::string Path = Name;
  for (int Hops = 0; Hops < 40; ++Hops) {
    struct stat Info;
    if (::lstat(Path.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode))
      return Path;
    std::string Link(4096, '\0');
    const ssize_t Length = ::readlink(Path.c_str(), Link.data(), Link.size());
    if (Length < 0)
      throw CreateFailure(TargetName);
    Link.resize(static_cast<size_t>(Length));
    Path = Link.front() == '/' ? Link : FolderOf(Path) + Link;
  }
  errno = ELOOP;
  throw CreateFailure(TargetName);
}

// Only a regular file may be replaced: putting a file in the place of a
// device node, a pipe or a folder would break whatever uses it. This is
// checked before a byte is written, and again when the name is given.
std::string FinalNameOf(const std::string& TargetName)
{
  const std::string FinalName = FollowLinks(TargetName, TargetName);
  if (BaseNameOf(FinalName).empty()) {
    errno = EISDIR;
    throw CreateFailure(TargetName);
  }
  struct stat Info;
  if (::stat(FinalName.c_str(), &Info) == 0 && !S_ISREG(Info.st_mode))
    throw CreateFailure(TargetName, "Not a regular file");
  return FinalName;
}

#endif

}  // namespace

TAtomicFile::TAtomicFile(const std::string& TargetName)
    : FTargetName(TargetName), FFinalName(FinalNameOf(TargetName)), FFolder(FolderOf(FFinalName), TargetName),
      FFile(FFolder, TargetName)
{
}

bool TAtomicFile::Commit(bool ReplaceExisting)
{
  FFile.Sync();
  TFolderNaming Naming(FFolder);
  if (!Naming.Place(FFile, BaseNameOf(FFinalName), FTargetName, ReplaceExisting))
    return false;
  try {
    FFile.Close();
    Naming.Sync();
  } catch (const EFileStreamError& Error) {
    const std::string Left = Naming.Undo();
    if (Left.empty())
      throw;
    throw EFileStreamError(Error.Kind(), Error.FileName(), Error.what() + ("; " + Left), Error.SystemError());
  }
  Naming.Finish();
  return true;
}

}  // namespace trimbrook
