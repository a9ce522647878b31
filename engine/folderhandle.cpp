#include "folderhandle.h"

#include "filestream.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX  // keep std::min and std::max usable
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trimbrook {

namespace {

bool EndsWithSeparator(const std::string& Path)
{
#ifdef _WIN32
  return Path.back() == '/' || Path.back() == '\\';
#else
  return Path.back() == '/';
#endif
}

} // namespace

std::string TFolderHandle::PathOf(const std::string& Name) const
{
  if (FPath.empty() || EndsWithSeparator(FPath))
    return FPath + Name;
  return FPath + "/" + Name;
}

#ifdef _WIN32

// Windows has no handles to name files by: the folder is its path, and
// names are given in one step that waits for the disk (MOVEFILE_WRITE_THROUGH).

TFolderHandle::TFolderHandle(const std::string& Path, const std::string&) : FPath(Path) {}

TFolderHandle::~TFolderHandle() = default;

std::optional<TFolderEntry> TFolderHandle::Entry(const std::string& Name) const
{
  WIN32_FILE_ATTRIBUTE_DATA Data;
  if (!GetFileAttributesExW(WidePath(PathOf(Name)).c_str(), GetFileExInfoStandard, &Data))
    return std::nullopt;
  TFolderEntry Entry;
  if (Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    Entry.Kind = TFolderEntry::TKind::SymbolicLink;
  else if (!(Data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    Entry.Kind = TFolderEntry::TKind::RegularFile;
  Entry.Permissions = 0666;
  return Entry;
}

bool TFolderHandle::Rename(const std::string& From, const std::string& To) const
{
  return MoveFileExW(WidePath(PathOf(From)).c_str(), WidePath(PathOf(To)).c_str(), MOVEFILE_WRITE_THROUGH);
}

TFolderHandle::TExchange TFolderHandle::Exchange(const std::string&, const std::string&) const
{
  return TExchange::Unsupported;
}

bool TFolderHandle::Remove(const std::string& Name) const
{
  return DeleteFileW(WidePath(PathOf(Name)).c_str());
}

bool TFolderHandle::NameWasTaken()
{
  const DWORD Error = GetLastError();
  return Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS;
}

void TFolderHandle::Lock() {}
void TFolderHandle::Unlock() {}
void TFolderHandle::Sync() const {}
void TFolderHandle::SyncFileSystem() const {}

#else

TFolderHandle::TFolderHandle(const std::string& Path, const std::string& ShownName) : FPath(Path)
{
  const char* Name = Path.empty() ? "." : Path.c_str();
  // Readable, so that it can be locked and its entries synced; a folder we
  // may write but not list still takes the files.
  FHandle = ::open(Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FListable = FHandle >= 0;
  if (FHandle < 0 && errno == EACCES)
    FHandle = ::open(Name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (FHandle < 0)
    throw CreateFailure(ShownName);
}

TFolderHandle::~TFolderHandle()
{
  ::close(FHandle);  // also lets go of the lock
}

std::optional<TFolderEntry> TFolderHandle::Entry(const std::string& Name) const
{
  struct stat Info;
  if (::fstatat(FHandle, Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  TFolderEntry Entry;
  if (S_ISREG(Info.st_mode))
    Entry.Kind = TFolderEntry::TKind::RegularFile;
  else if (S_ISLNK(Info.st_mode))
    Entry.Kind = TFolderEntry::TKind::SymbolicLink;
  Entry.Permissions = static_cast<int>(Info.st_mode & 0777);
  Entry.Device = static_cast<uint64_t>(Info.st_dev);
  Entry.Inode = static_cast<uint64_t>(Info.st_ino);
  return Entry;
}

// renameat2 where the kernel and the file system offer it, else a hard link
// (which never replaces either) and the removal of the old name.
bool TFolderHandle::Rename(const std::string& From, const std::string& To) const
{
  if (::renameat2(FHandle, From.c_str(), FHandle, To.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  if (::linkat(FHandle, From.c_str(), FHandle, To.c_str(), 0) != 0)
    return false;
  ::unlinkat(FHandle, From.c_str(), 0);
  return true;
}

TFolderHandle::TExchange TFolderHandle::Exchange(const std::string& First, const std::string& Second) const
{
  if (::renameat2(FHandle, First.c_str(), FHandle, Second.c_str(), RENAME_EXCHANGE) == 0)
    return TExchange::Done;
  return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? TExchange::Unsupported : TExchange::Failed;
}

bool TFolderHandle::Remove(const std::string& Name) const
{
  return ::unlinkat(FHandle, Name.c_str(), 0) == 0;
}

bool TFolderHandle::NameWasTaken()
{
  return errno == EEXIST;
}

void TFolderHandle::Lock()
{
  if (!FListable || FLocked)
    return;
  int Result;
  do
    Result = ::flock(FHandle, LOCK_EX);
  while (Result != 0 && errno == EINTR);
  FLocked = Result == 0;
}

void TFolderHandle::Unlock()
{
  if (FLocked)
    ::flock(FHandle, LOCK_UN);
  FLocked = false;
}

// Some file systems (and some FUSE ones) answer a folder's sync with
// EINVAL or EOPNOTSUPP: they have nothing to sync or no way to, and the
// names they were given are as safe as they will ever be there.
void TFolderHandle::Sync() const
{
  if (!FListable || ::fsync(FHandle) == 0)
    return;
  if (errno == EINVAL || errno == EOPNOTSUPP)
    return;
  const std::error_code Error = LastSystemError();
  const std::string Shown = FPath.empty() ? std::string(".") : FPath;
  throw EFileStreamError(EFileStreamError::TKind::SyncFolder, Shown,
                         "Cannot sync folder " + Quoted(Shown) + ". " + Error.message(), Error);
}

void TFolderHandle::SyncFileSystem() const
{
  ::syncfs(FHandle);
}

#endif

} // namespace trimbrook
