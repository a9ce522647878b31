#include "atomicfile.h"

#include <atomic>
#include <cstdio>
#include <random>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX  // keep std::min and std::max usable
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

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

// A fresh name in the target's folder, so the final move stays on one file
// system. It does not grow with the target's name, which may be near the
// length limit already.
std::string TempNameBeside(const std::string& TargetName)
{
  static std::atomic<unsigned> Counter{0};
  std::random_device Random;
  const unsigned long long Unique = (static_cast<unsigned long long>(Random()) << 32) ^ Random() ^ Counter++;
  char Name[48];
  std::snprintf(Name, sizeof Name, ".trimbrook-%016llx.part", Unique);
  return FolderOf(TargetName) + Name;
}

std::string CreateError(const std::string& TargetName)
{
  return "Cannot create file \"" + TargetName + "\". " + LastSystemErrorText();
}

#ifdef _WIN32

void RemoveFile(const std::string& Name)
{
  DeleteFileW(WidePath(Name).c_str());
}

// Returns false when Replace is off and the target exists.
bool MoveIntoPlace(const std::string& TempName, const std::string& TargetName, bool Replace)
{
  const DWORD Flags = MOVEFILE_WRITE_THROUGH | (Replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW(WidePath(TempName).c_str(), WidePath(TargetName).c_str(), Flags))
    return true;
  const DWORD Error = GetLastError();
  if (!Replace && (Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS))
    return false;
  throw EFileStreamError(CreateError(TargetName));
}

void SyncFolder(const std::string&)
{
  // MOVEFILE_WRITE_THROUGH already waited for the move to reach the disk.
}

#else

void RemoveFile(const std::string& Name)
{
  ::unlink(Name.c_str());
}

// Moves without replacing: renameat2 where the kernel and file system offer
// it, else a hard link (which never replaces) and the removal of the old name.
bool MoveKeepingExisting(const std::string& TempName, const std::string& TargetName)
{
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, TempName.c_str(), AT_FDCWD, TargetName.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EEXIST)
    return false;
  if (errno != EINVAL && errno != ENOSYS)
    throw EFileStreamError(CreateError(TargetName));
#endif
  if (::link(TempName.c_str(), TargetName.c_str()) != 0) {
    if (errno == EEXIST)
      return false;
    throw EFileStreamError(CreateError(TargetName));
  }
  ::unlink(TempName.c_str());
  return true;
}

bool MoveIntoPlace(const std::string& TempName, const std::string& TargetName, bool Replace)
{
  if (!Replace)
    return MoveKeepingExisting(TempName, TargetName);
  if (std::rename(TempName.c_str(), TargetName.c_str()) != 0)
    throw EFileStreamError(CreateError(TargetName));
  return true;
}

// The new name is durable only once the folder's entry is on disk too. Some
// file systems refuse to sync a folder; the file itself is safe by then.
void SyncFolder(const std::string& TargetName)
{
  const std::string Folder = FolderOf(TargetName);
  const int Handle = ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Handle < 0)
    return;
  ::fsync(Handle);
  ::close(Handle);
}

#endif

} // namespace

TAtomicFile::TAtomicFile(const std::string& TargetName)
    : FTargetName(TargetName), FTempName(TempNameBeside(TargetName)),
      FStream(FTempName, TFileStream::TMode::CreateNew, TargetName)
{
}

TAtomicFile::~TAtomicFile()
{
  if (FCommitted)
    return;
  try {
    FStream.Close();
  } catch (const EFileStreamError&) {
    // The file is removed anyway; the error that got us here is the one to report.
  }
  RemoveFile(FTempName);
}

bool TAtomicFile::Commit(bool ReplaceExisting)
{
  FStream.Sync();
  FStream.Close();
  if (!MoveIntoPlace(FTempName, FTargetName, ReplaceExisting))
    return false;
  FCommitted = true;
  SyncFolder(FTargetName);
  return true;
}
