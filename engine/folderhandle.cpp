#include "folderhandle.h"

#include "filestream.h"

#ifdef _WIN32
#include <utility>

#include "filename.h"
#include "windowsapi.h"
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

}  // namespace

std::string TFolderHandle::PathOf(const std::string& Name) const
{
  if (FPath.empty() || EndsWithSeparator(FPath))
    return FPath + Name;
  return FPath + "/" + Name;
}

#ifdef _WIN32

// Windows names files by path only. The folder is held open without
// FILE_SHARE_DELETE instead, so that its path cannot move to another folder
// while files are written and named in it.

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens Path for its attributes only, which no other program's share mode
// forbids; FILE_FLAG_BACKUP_SEMANTICS opens folders too, and
// FILE_FLAG_OPEN_REPARSE_POINT a link itself rather than what it leads to.
HANDLE OpenForAttributes(const std::string& Path, DWORD Share)
{
  return CreateFileW(NativePath(Path).c_str(), 0, Share, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

TFolderHandle::TFolderHandle(const std::string& Path, const std::string& ShownName) : FPath(Path)
{
  FFolder = OpenForAttributes(Path.empty() ? "." : Path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  BY_HANDLE_FILE_INFORMATION Info;
  if (FFolder != INVALID_HANDLE_VALUE && GetFileInformationByHandle(FFolder, &Info) &&
      (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    FVolume = Info.dwVolumeSerialNumber;
    FIndex = (uint64_t{Info.nFileIndexHigh} << 32) | Info.nFileIndexLow;
    return;
  }
  if (FFolder != INVALID_HANDLE_VALUE) {
    CloseHandle(FFolder);
    SetLastError(ERROR_DIRECTORY);
  }
  throw CreateFailure(ShownName);
}

TFolderHandle::~TFolderHandle()
{
  Unlock();
  CloseHandle(FFolder);
}

std::optional<TFolderEntry> TFolderHandle::Entry(const std::string& Name) const
{
  const HANDLE File = OpenForAttributes(PathOf(Name), ShareAll);
  if (File == INVALID_HANDLE_VALUE)
    return std::nullopt;
  BY_HANDLE_FILE_INFORMATION Info;
  const bool Known = GetFileInformationByHandle(File, &Info);
  CloseHandle(File);
  if (!Known)
    return std::nullopt;
  TFolderEntry Entry;
  if (Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
    Entry.Kind = TFolderEntry::TKind::SymbolicLink;
  else if (!(Info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
    Entry.Kind = TFolderEntry::TKind::RegularFile;
  Entry.Permissions = 0666;
  Entry.Device = Info.dwVolumeSerialNumber;
  Entry.Inode = (uint64_t{Info.nFileIndexHigh} << 32) | Info.nFileIndexLow;
  return Entry;
}

bool TFolderHandle::Rename(const std::string& From, const std::string& To) const
{
  return MoveFileExW(NativePath(PathOf(From)).c_str(), NativePath(PathOf(To)).c_str(), MOVEFILE_WRITE_THROUGH);
}

TFolderHandle::TExchange TFolderHandle::Exchange(const std::string&, const std::string&) const
{
  return TExchange::Unsupported;
}

bool TFolderHandle::Remove(const std::string& Name) const
{
  return DeleteFileW(NativePath(PathOf(Name)).c_str());
}

bool TFolderHandle::NameWasTaken()
{
  const DWORD Error = GetLastError();
  return Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS;
}

// A mutex named after the folder's identity, which every run that names
// files in the folder shares; one left by a run that ended without letting
// go of it is handed on (WAIT_ABANDONED). A folder whose mutex cannot be
// made is used unlocked, as a folder that cannot be locked on Linux is.
void TFolderHandle::Lock()
{
  if (FLock)
    return;
  const std::wstring Name = L"Local\\trimbrook-folder-" + std::to_wstring(FVolume) + L"-" + std::to_wstring(FIndex);
  FLock = CreateMutexW(nullptr, FALSE, Name.c_str());
  if (FLock && WaitForSingleObject(FLock, INFINITE) == WAIT_FAILED) {
    CloseHandle(FLock);
    FLock = nullptr;
  }
}

void TFolderHandle::Unlock()
{
  if (!FLock)
    return;
  ReleaseMutex(FLock);
  CloseHandle(std::exchange(FLock, nullptr));
}

// A program cannot flush a folder's entries on Windows (that takes the
// whole volume, and administrator rights); the file systems keep a journal
// of their names instead.
void TFolderHandle::Sync() const {}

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

#endif

}  // namespace trimbrook
