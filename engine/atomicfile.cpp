#include "atomicfile.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX  // keep std::min and std::max usable
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "signalcleanup.h"
#endif

namespace {

#ifdef _WIN32
constexpr const char* PathSeparators = "\\/";
#else
constexpr const char* PathSeparators = "/";
#endif

// -1: not yet read from the environment.
std::atomic<int> UnnamedTempFiles{-1};

[[maybe_unused]] bool UnnamedTempFilesEnabled()
{
  if (UnnamedTempFiles.load() < 0) {
    const char* Off = std::getenv("TRIMBROOK_NO_UNNAMED_TEMP");
    UnnamedTempFiles.store(Off && *Off && std::string(Off) != "0" ? 0 : 1);
  }
  return UnnamedTempFiles.load() == 1;
}

// The folder part of Path, separator included; empty for a bare name.
std::string FolderOf(const std::string& Path)
{
  const size_t Separator = Path.find_last_of(PathSeparators);
  return Separator == std::string::npos ? std::string() : Path.substr(0, Separator + 1);
}

[[maybe_unused]] std::string BaseNameOf(const std::string& Path)
{
  return Path.substr(FolderOf(Path).size());
}

// A fresh name, short whatever the target's name: the target's own name may
// be as long as the system allows already.
std::string ShortTempName()
{
  static std::atomic<unsigned> Counter{0};
  std::random_device Random;
  char Name[16];
  std::snprintf(Name, sizeof Name, ".tb%08x", (Random() ^ (Counter++ * 0x9E3779B9u)));
  return Name;
}

std::string CreateError(const std::string& TargetName)
{
  return "Cannot create file \"" + TargetName + "\". " + LastSystemErrorText();
}

} // namespace

void SetUnnamedTempFilesEnabled(bool Enabled)
{
  UnnamedTempFiles.store(Enabled ? 1 : 0);
}

#ifdef _WIN32

namespace {

void RemoveFile(const std::string& Name)
{
  DeleteFileW(WidePath(Name).c_str());
}

} // namespace

TAtomicFile::TAtomicFile(const std::string& TargetName)
    : FTargetName(TargetName), FFinalName(TargetName), FTempName(FolderOf(TargetName) + ShortTempName()),
      FStream(OpenTempFile())
{
}

TFileStream TAtomicFile::OpenTempFile()
{
  return TFileStream(FTempName, TFileStream::TMode::CreateNew, FTargetName);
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

bool TAtomicFile::GiveName(bool ReplaceExisting)
{
  FStream.Close();
  // MOVEFILE_WRITE_THROUGH waits for the move to reach the disk.
  const DWORD Flags = MOVEFILE_WRITE_THROUGH | (ReplaceExisting ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW(WidePath(FTempName).c_str(), WidePath(FFinalName).c_str(), Flags))
    return true;
  const DWORD Error = GetLastError();
  if (!ReplaceExisting && (Error == ERROR_ALREADY_EXISTS || Error == ERROR_FILE_EXISTS))
    return false;
  throw EFileStreamError(CreateError(FTargetName));
}

bool TAtomicFile::CommitUnsynced(bool ReplaceExisting)
{
  FStream.Sync();
  if (!GiveName(ReplaceExisting))
    return false;
  FCommitted = true;
  return true;
}

void TAtomicFile::SyncFolder()
{
  // MOVEFILE_WRITE_THROUGH already waited for the move to reach the disk.
}

#else

namespace {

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
      throw EFileStreamError(CreateError(TargetName));
    Link.resize(static_cast<size_t>(Length));
    Path = Link.front() == '/' ? Link : FolderOf(Path) + Link;
  }
  errno = ELOOP;
  throw EFileStreamError(CreateError(TargetName));
}

// Only a regular file may be replaced: putting a file in the place of a
// device node, a pipe or a folder would break whatever uses it. Returns the
// permission bits of the existing file, or -1 when there is none.
int ExistingFileMode(const std::string& FinalName, const std::string& TargetName)
{
  struct stat Info;
  if (::stat(FinalName.c_str(), &Info) != 0)
    return -1;
  if (!S_ISREG(Info.st_mode))
    throw EFileStreamError("Cannot create file \"" + TargetName + "\". Not a regular file");
  // Set-user-ID and set-group-ID bits stay behind: the new file's owner may
  // differ from the old one's.
  return static_cast<int>(Info.st_mode & 0777);
}

int OpenFolder(const std::string& Folder, const std::string& TargetName)
{
  const char* Name = Folder.empty() ? "." : Folder.c_str();
  // Readable, so that the new entry can be synced; a folder we may write
  // but not list still takes the file.
  int Handle = ::open(Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Handle < 0 && errno == EACCES)
    Handle = ::open(Name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Handle < 0)
    throw EFileStreamError(CreateError(TargetName));
  return Handle;
}

// The unnamed file, or -1 with errno set. Some file systems and old
// kernels cannot make one; they answer with one of these errors.
int OpenUnnamed(int Folder)
{
#ifdef O_TMPFILE
  if (UnnamedTempFilesEnabled())
    return ::openat(Folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#else
  (void)Folder;
#endif
  errno = EOPNOTSUPP;
  return -1;
}

bool CannotMakeUnnamed(int Error)
{
  return Error == EOPNOTSUPP || Error == EISDIR || Error == EINVAL;
}

// Gives the unnamed file Handle the name Name in Folder; never replaces.
bool LinkUnnamed(int Handle, int Folder, const std::string& Name)
{
  char Path[40];
  std::snprintf(Path, sizeof Path, "/proc/self/fd/%d", Handle);
  if (::linkat(AT_FDCWD, Path, Folder, Name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
#ifdef AT_EMPTY_PATH
  // Without /proc, the direct way (which needs CAP_DAC_READ_SEARCH).
  if (errno == ENOENT)
    return ::linkat(Handle, "", Folder, Name.c_str(), AT_EMPTY_PATH) == 0;
#endif
  return false;
}

// Moves the name From to To within Folder without replacing: renameat2
// where the kernel and file system offer it, else a hard link (which never
// replaces) and the removal of the old name.
bool RenameKeepingExisting(int Folder, const std::string& From, const std::string& To)
{
#ifdef RENAME_NOREPLACE
  if (::renameat2(Folder, From.c_str(), Folder, To.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
#endif
  if (::linkat(Folder, From.c_str(), Folder, To.c_str(), 0) != 0)
    return false;
  ::unlinkat(Folder, From.c_str(), 0);
  return true;
}

} // namespace

TAtomicFile::TAtomicFile(const std::string& TargetName)
    : FTargetName(TargetName), FFinalName(FollowLinks(TargetName, TargetName)), FStream(OpenTempFile())
{
}

TFileStream TAtomicFile::OpenTempFile()
{
  if (BaseNameOf(FFinalName).empty()) {
    errno = EISDIR;
    throw EFileStreamError(CreateError(FTargetName));
  }
  ExistingFileMode(FFinalName, FTargetName);
  FFolder = OpenFolder(FolderOf(FFinalName), FTargetName);
  int Handle = OpenUnnamed(FFolder);
  if (Handle < 0 && !CannotMakeUnnamed(errno)) {
    const std::string Message = CreateError(FTargetName);
    ::close(std::exchange(FFolder, -1));
    throw EFileStreamError(Message);
  }
  // The named stand-in.
  TCleanupSignalsHeld Held;
  for (int Attempt = 0; Handle < 0 && Attempt < 100; ++Attempt) {
    FTempName = ShortTempName();
    Handle = ::openat(FFolder, FTempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Handle < 0 && errno != EEXIST)
      break;
  }
  if (Handle < 0) {
    const std::string Message = CreateError(FTargetName);
    ::close(std::exchange(FFolder, -1));
    throw EFileStreamError(Message);
  }
  if (!FTempName.empty())
    FCleanupSlot = RegisterTempFile(FFolder, FTempName.c_str());
  return TFileStream(Handle, FTargetName);
}

TAtomicFile::~TAtomicFile()
{
  try {
    FStream.Close();
  } catch (const EFileStreamError&) {
    // The file is removed anyway; the error that got us here is the one to report.
  }
  if (!FCommitted && !FTempName.empty())
    ::unlinkat(FFolder, FTempName.c_str(), 0);
  UnregisterTempFile(FCleanupSlot);
  if (FFolder >= 0)
    ::close(FFolder);
}

bool TAtomicFile::GiveName(bool ReplaceExisting)
{
  const std::string Name = BaseNameOf(FFinalName);
  if (!FTempName.empty()) {
    FStream.Close();
    if (ReplaceExisting ? ::renameat(FFolder, FTempName.c_str(), FFolder, Name.c_str()) == 0
                        : RenameKeepingExisting(FFolder, FTempName, Name))
      return true;
    if (!ReplaceExisting && errno == EEXIST)
      return false;
    throw EFileStreamError(CreateError(FTargetName));
  }
  if (!ReplaceExisting) {
    if (LinkUnnamed(FStream.Handle(), FFolder, Name))
      return true;
    if (errno == EEXIST)
      return false;
    throw EFileStreamError(CreateError(FTargetName));
  }
  // A link never replaces: link under a temporary name, then rename that
  // over the target in one step.
  TCleanupSignalsHeld Held;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    FTempName = ShortTempName();
    if (LinkUnnamed(FStream.Handle(), FFolder, FTempName))
      break;
    const int Error = errno;
    FTempName.clear();
    if (Error != EEXIST)
      break;
  }
  if (FTempName.empty())
    throw EFileStreamError(CreateError(FTargetName));
  FCleanupSlot = RegisterTempFile(FFolder, FTempName.c_str());
  if (::renameat(FFolder, FTempName.c_str(), FFolder, Name.c_str()) != 0)
    throw EFileStreamError(CreateError(FTargetName));
  return true;
}

bool TAtomicFile::CommitUnsynced(bool ReplaceExisting)
{
  FStream.Sync();
  // The target may have appeared or changed while the file was written.
  const int Mode = ExistingFileMode(FFinalName, FTargetName);
  if (ReplaceExisting && Mode >= 0 && ::fchmod(FStream.Handle(), static_cast<mode_t>(Mode)) != 0)
    throw EFileStreamError(CreateError(FTargetName));
  if (!GiveName(ReplaceExisting))
    return false;
  FCommitted = true;
  UnregisterTempFile(std::exchange(FCleanupSlot, -1));
  FStream.Close();
  return true;
}

// The new name is durable only once the folder's entry is on disk too. Some
// file systems refuse to sync a folder; the file itself is safe by then.
void TAtomicFile::SyncFolder()
{
  if (FFolder >= 0)
    ::fsync(FFolder);
}

#endif

bool TAtomicFile::Commit(bool ReplaceExisting)
{
  if (!CommitUnsynced(ReplaceExisting))
    return false;
  SyncFolder();
  return true;
}
