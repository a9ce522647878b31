/*
 * Creates a file under no name or a hidden one, lets the caller write it through its stream, and
 * then links, renames or swaps it into its final name. FHiddenName and FNamed carry the state: an
 * empty hidden name means the open descriptor alone keeps the file alive, so it has to be linked
 * before it is closed. The destructor removes what is still hidden and not named. On POSIX systems
 * a cleanup slot follows the hidden name, so that a signal can remove the file too.
 */
#include "tempfile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <utility>

#ifdef _WIN32
#include "filename.h"
#include "windowsapi.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "signalcleanup.h"
#endif

namespace trimbrook {

namespace {

std::atomic<bool> UnnamedTempFiles{true};

}  // namespace

std::string ShortTempName()
{
  static std::atomic<unsigned> Counter{0};
  std::random_device Random;
  char Name[16];
  // The name fills 12 of the 16 bytes, terminator included. The odd multiplier gives successive
  // counter values different names even if the random device repeats itself.
  std::snprintf(Name, sizeof Name, ".tb%08x", (Random() ^ (Counter++ * 0x9E3779B9u)));
  return Name;
}

void SetUnnamedTempFilesEnabled(bool Enabled)
{
  UnnamedTempFiles.store(Enabled);
}

TTempFile::TTempFile(const TFolderHandle& Folder, const std::string& ShownName)
    : FFolder(Folder), FShownName(ShownName), FStream(Open())
{
}

void TTempFile::Park()
{
  if (!IsOpen())
    return;
  // The name has to come first: an unnamed file vanishes when its last descriptor is closed.
  HiddenName();
  Close();
}

void TTempFile::Close()
{
  FStream.Close();
}

#ifdef _WIN32

TFileStream TTempFile::Open()
{
  HANDLE Handle = INVALID_HANDLE_VALUE;
  for (int Attempt = 0; Handle == INVALID_HANDLE_VALUE && Attempt < 100; ++Attempt) {
    FHiddenName = ShortTempName();
    // CREATE_NEW fails on an existing file instead of opening it, and the loop then tries another
    // name. Share mode 0 keeps others from opening the file while this handle lives.
    Handle = CreateFileW(NativePath(FFolder.PathOf(FHiddenName)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE && !TFolderHandle::NameWasTaken())
      break;
  }
  if (Handle == INVALID_HANDLE_VALUE)
    throw CreateFailure(FShownName);
  if (const auto Entry = FFolder.Entry(FHiddenName)) {
    FDevice = Entry->Device;
    FInode = Entry->Inode;
  }
  return TFileStream(Handle, FShownName);
}

TTempFile::~TTempFile()
{
  try {
    // Closed before the removal, because a handle that shares nothing blocks deletion.
    FStream.Close();
  } catch (const EFileStreamError&) {
    // The file is removed anyway; the error that got us here is the one to report.
  }
  if (!FNamed)
    FFolder.Remove(FHiddenName);
}

bool TTempFile::IsOpen()
{
  return FStream.Handle() != INVALID_HANDLE_VALUE;
}

const std::string& TTempFile::HiddenName()
{
  return FHiddenName;
}

// Files are never parked here (see TempFilesKeptOpen).
void TTempFile::Sync()
{
  FStream.Sync();
}

void TTempFile::StartWriteback()
{
  FStream.StartWriteback(0);
}

void TTempFile::SetPermissions(int) {}

bool TTempFile::GiveName(const std::string& Name)
{
  // The unshared handle would block the rename. A failed write reported here throws before the
  // name is given.
  Close();
  if (FFolder.Rename(FHiddenName, Name)) {
    FNamed = true;
    return true;
  }
  if (TFolderHandle::NameWasTaken())
    return false;
  throw CreateFailure(FShownName);
}

TFolderHandle::TExchange TTempFile::ExchangeWith(const std::string&, std::string&)
{
  return TFolderHandle::TExchange::Unsupported;
}

// A process may hold millions of handles, as many as its memory allows:
// every file waits for its name open.
size_t TempFilesKeptOpen()
{
  return SIZE_MAX;
}

#else

namespace {

// The unnamed file, or -1 with errno set. Some file systems and old
// kernels cannot make one; they answer with one of these errors.
int OpenUnnamed(int Folder)
{
#ifdef O_TMPFILE
  if (UnnamedTempFiles.load())
    return ::openat(Folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#else
  (void)Folder;
#endif
  // This error counts as "cannot make unnamed", so Open goes on to the named file.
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
  // AT_SYMLINK_FOLLOW links the open file itself; without it the link under /proc would be the
  // source. An existing Name fails with EEXIST.
  if (::linkat(AT_FDCWD, Path, Folder, Name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
#ifdef AT_EMPTY_PATH
  // Without /proc, the direct way (which needs CAP_DAC_READ_SEARCH).
  if (errno == ENOENT)
    return ::linkat(Handle, "", Folder, Name.c_str(), AT_EMPTY_PATH) == 0;
#endif
  return false;
}

}  // namespace

TFileStream TTempFile::Open()
{
  int Handle = OpenUnnamed(FFolder.Handle());
  if (Handle < 0 && !CannotMakeUnnamed(errno))
    throw CreateFailure(FShownName);
  // The named stand-in.
  TCleanupSignalsHeld Held;
  // Skipped when the unnamed file was made. Held covers both creation and registration, so that no
  // cleanup signal falls between them and leaves the file behind.
  for (int Attempt = 0; Handle < 0 && Attempt < 100; ++Attempt) {
    FHiddenName = ShortTempName();
    Handle = ::openat(FFolder.Handle(), FHiddenName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Handle < 0 && errno != EEXIST)
      break;
  }
  if (Handle < 0)
    throw CreateFailure(FShownName);
  if (!FHiddenName.empty())
    FCleanupSlot = RegisterTempFile(FFolder.Handle(), FHiddenName.c_str());
  struct stat Info;
  if (::fstat(Handle, &Info) == 0) {
    FDevice = static_cast<uint64_t>(Info.st_dev);
    FInode = static_cast<uint64_t>(Info.st_ino);
  }
  return TFileStream(Handle, FShownName);
}

TTempFile::~TTempFile()
{
  try {
    FStream.Close();
  } catch (const EFileStreamError&) {
    // The file is removed anyway; the error that got us here is the one to report.
  }
  // An unnamed file is already gone with its descriptor. After ExchangeWith the hidden name is
  // empty, so the caller's file stays.
  if (!FNamed && !FHiddenName.empty())
    FFolder.Remove(FHiddenName);
  UnregisterTempFile(FCleanupSlot);
}

bool TTempFile::IsOpen()
{
  return FStream.Handle() >= 0;
}

const std::string& TTempFile::HiddenName()
{
  if (!FHiddenName.empty())
    return FHiddenName;
  TCleanupSignalsHeld Held;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    std::string Name = ShortTempName();
    if (LinkUnnamed(FStream.Handle(), FFolder.Handle(), Name)) {
      // Stored only once the link exists, so a failed attempt leaves the file unnamed.
      FHiddenName = std::move(Name);
      FCleanupSlot = RegisterTempFile(FFolder.Handle(), FHiddenName.c_str());
      return FHiddenName;
    }
    if (errno != EEXIST)
      break;
  }
  throw CreateFailure(FShownName);
}

void TTempFile::StartWriteback()
{
  if (IsOpen())
    FStream.StartWriteback(0);
}

void TTempFile::Sync()
{
  if (IsOpen()) {
    FStream.Sync();
    return;
  }
  // A parked file is reopened by its hidden name; fsync writes out the file's data whichever
  // descriptor wrote it.
  const int Handle = ::openat(FFolder.Handle(), FHiddenName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  const bool Synced = Handle >= 0 && ::fsync(Handle) == 0;
  const int Error = errno;
  if (Handle >= 0)
    ::close(Handle);
  // close may change errno, so the earlier error is put back before the exception is made.
  errno = Error;
  if (!Synced)
    throw SyncFailure(FShownName);
}

void TTempFile::SetPermissions(int Bits)
{
  // Drops setuid, setgid and sticky bits: 04755 becomes 0755.
  const mode_t Mode = static_cast<mode_t>(Bits & 0777);
  const int Result =
      IsOpen() ? ::fchmod(FStream.Handle(), Mode) : ::fchmodat(FFolder.Handle(), FHiddenName.c_str(), Mode, 0);
  if (Result != 0)
    throw CreateFailure(FShownName);
}

bool TTempFile::GiveName(const std::string& Name)
{
  const bool Given =
      FHiddenName.empty() ? LinkUnnamed(FStream.Handle(), FFolder.Handle(), Name) : FFolder.Rename(FHiddenName, Name);
  if (!Given && TFolderHandle::NameWasTaken())
    return false;
  if (!Given)
    throw CreateFailure(FShownName);
  FNamed = true;
  FHiddenName.clear();
  // Can follow the rename, which leaves no file under the hidden name. The slot becomes -1 so that
  // the destructor does not release it again.
  UnregisterTempFile(std::exchange(FCleanupSlot, -1));
  return true;
}

TFolderHandle::TExchange TTempFile::ExchangeWith(const std::string& Name, std::string& Aside)
{
  // A swap needs two names, so an unnamed file gets its hidden one first.
  HiddenName();
  // Once swapped, the hidden name holds what was there: no signal may
  // remove it.
  UnregisterTempFile(std::exchange(FCleanupSlot, -1));
  const auto Result = FFolder.Exchange(FHiddenName, Name);
  if (Result == TFolderHandle::TExchange::Done) {
    Aside = std::exchange(FHiddenName, std::string());
    FNamed = true;
  } else {
    const int Error = errno;  // for the caller's message
    // Without a swap the hidden name still holds this file, which a signal should remove again.
    FCleanupSlot = RegisterTempFile(FFolder.Handle(), FHiddenName.c_str());
    errno = Error;
  }
  return Result;
}

size_t TempFilesKeptOpen()
{
  static const size_t Allowed = [] {
    rlimit Limit;
    if (::getrlimit(RLIMIT_NOFILE, &Limit) != 0)
      return size_t{8};
    // Beyond 2^20 the kernel refuses (its default nr_open).
    const rlim_t Wanted = std::min<rlim_t>(Limit.rlim_max, rlim_t{1} << 20);
    if (Limit.rlim_cur < Wanted) {
      rlimit Raised = Limit;
      Raised.rlim_cur = Wanted;
      if (::setrlimit(RLIMIT_NOFILE, &Raised) == 0)
        Limit = Raised;
    }
    // With a soft limit of 1024 and a hard one of 4096, raising gives 2048, or 512 if it is
    // refused. An unlimited hard limit is capped at 2^20, giving 524288.
    return std::max<size_t>(8, static_cast<size_t>(std::min<rlim_t>(Limit.rlim_cur, rlim_t{1} << 20) / 2));
  }();
  return Allowed;
}

#endif

}  // namespace trimbrook
