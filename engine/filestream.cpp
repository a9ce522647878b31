#include "filestream.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include "filename.h"
#include "windowsapi.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trimbrook {

namespace {

// One system call moves at most this much, so sizes fit every platform's
// count type.
constexpr size_t MaxTransfer = size_t{1} << 30;

}  // namespace

std::string ReadErrorText(const std::string& Reason)
{
  return "Stream read error: " + Reason;
}

std::string Quoted(const std::string& Name)
{
  return "\"" + Name + "\"";
}

std::string LastSystemErrorText()
{
  return LastSystemError().message();
}

namespace {

EFileStreamError NameFailure(EFileStreamError::TKind Kind, const std::string& Name, const std::string& Reason,
                             std::error_code Error = {})
{
  const char* What = Kind == EFileStreamError::TKind::Open ? "Cannot open file " : "Cannot create file ";
  return EFileStreamError(Kind, Name, What + Quoted(Name) + ". " + Reason, Error);
}

}  // namespace

// Each takes the system's error first, before building the message can
// replace it.
EFileStreamError OpenFailure(const std::string& Name)
{
  const std::error_code Error = LastSystemError();
  return NameFailure(EFileStreamError::TKind::Open, Name, Error.message(), Error);
}

EFileStreamError OpenFailure(const std::string& Name, const std::string& Reason)
{
  return NameFailure(EFileStreamError::TKind::Open, Name, Reason);
}

EFileStreamError CreateFailure(const std::string& Name)
{
  const std::error_code Error = LastSystemError();
  return NameFailure(EFileStreamError::TKind::Create, Name, Error.message(), Error);
}

EFileStreamError CreateFailure(const std::string& Name, const std::string& Reason)
{
  return NameFailure(EFileStreamError::TKind::Create, Name, Reason);
}

EFileStreamError TFileStream::ReadFailure() const
{
  const std::error_code Error = LastSystemError();
  return EFileStreamError(EFileStreamError::TKind::Read, FName,
                          ReadErrorText(Error.message() + " (reading " + Quoted(FName) + ")"), Error);
}

EFileStreamError TFileStream::WriteFailure() const
{
  const std::error_code Error = LastSystemError();
  return EFileStreamError(EFileStreamError::TKind::Write, FName,
                          "Stream write error: " + Error.message() + " (writing " + Quoted(FName) + ")", Error);
}

EFileStreamError SyncFailure(const std::string& Name)
{
  const std::error_code Error = LastSystemError();
  return EFileStreamError(EFileStreamError::TKind::Write, Name,
                          "Stream write error: " + Error.message() + " (writing " + Quoted(Name) + " to the disk)",
                          Error);
}

// A source that another program cuts short while it is open is the usual
// cause; saying how long it was tells the user so.
EFileStreamError TFileStream::EndFailure(int64_t Offset) const
{
  std::string Reason = Quoted(FName) + " ends unexpectedly at byte " + std::to_string(Offset);
  if (FIdentity.Size > Offset)
    Reason += " (it had " + std::to_string(FIdentity.Size) + " bytes when opened)";
  return EFileStreamError(EFileStreamError::TKind::Read, FName, ReadErrorText(Reason), {}, Offset);
}

#ifdef _WIN32

std::error_code LastSystemError()
{
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

TFileStream::TFileStream(const std::string& FileName, TMode Mode, const std::string& ShownName)
    : FName(ShownName.empty() ? FileName : ShownName)
{
  const std::filesystem::path Path = NativePath(FileName);
  if (Mode == TMode::Read) {
    // Others may read the source while it is open, but not change it under us.
    FHandle = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    if (FHandle == INVALID_HANDLE_VALUE)
      throw OpenFailure(FileName);
    // Devices (NUL, CON, COM1) and pipes open too, but are no files to
    // analyse: a pipe would block the reader.
    if (GetFileType(FHandle) != FILE_TYPE_DISK) {
      CloseHandle(std::exchange(FHandle, INVALID_HANDLE_VALUE));
      throw OpenFailure(FileName, "Not a regular file");
    }
  } else {
    FHandle =
        CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (FHandle == INVALID_HANDLE_VALUE)
      throw CreateFailure(FName);
  }
}

TFileStream::TFileStream(TNativeHandle Handle, const std::string& ShownName) : FHandle(Handle), FName(ShownName) {}

TFileStream TFileStream::ForReading(TNativeHandle Handle, const std::string& ShownName)
{
  TFileStream Stream(Handle, ShownName);
  if (!Stream.IsRegularFile())
    throw OpenFailure(ShownName, "Not a regular file");
  return Stream;
}

TFileStream::~TFileStream()
{
  if (FHandle != INVALID_HANDLE_VALUE)
    CloseHandle(FHandle);
}

TFileStream::TNativeHandle TFileStream::Release()
{
  return std::exchange(FHandle, INVALID_HANDLE_VALUE);
}

bool TFileStream::IsRegularFile() const
{
  return GetFileType(FHandle) == FILE_TYPE_DISK;
}

TFileStream::TFileStream(TFileStream&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, INVALID_HANDLE_VALUE)), FName(std::move(Other.FName)),
      FIdentity(Other.FIdentity)
{
}

TFileStream& TFileStream::operator=(TFileStream&& Other) noexcept
{
  std::swap(FHandle, Other.FHandle);
  std::swap(FName, Other.FName);
  std::swap(FIdentity, Other.FIdentity);
  return *this;
}

// The source is opened without FILE_SHARE_WRITE or FILE_SHARE_DELETE: no one
// can write, replace or rename it while it is open.
void TFileStream::CheckUnchanged(const std::string&) const {}

void TFileStream::Seek(int64_t Position)
{
  LARGE_INTEGER Distance;
  Distance.QuadPart = Position;
  if (!SetFilePointerEx(FHandle, Distance, nullptr, FILE_BEGIN))
    throw ReadFailure();
}

int64_t TFileStream::Position() const
{
  LARGE_INTEGER Distance, Current;
  Distance.QuadPart = 0;
  if (!SetFilePointerEx(FHandle, Distance, &Current, FILE_CURRENT))
    throw ReadFailure();
  return Current.QuadPart;
}

int64_t TFileStream::Size() const
{
  LARGE_INTEGER Size;
  if (!GetFileSizeEx(FHandle, &Size))
    throw ReadFailure();
  return Size.QuadPart;
}

size_t TFileStream::Read(void* Buffer, size_t Count)
{
  size_t Done = 0;
  while (Done < Count) {
    DWORD Got = 0;
    const DWORD Want = static_cast<DWORD>(std::min(Count - Done, MaxTransfer));
    if (!ReadFile(FHandle, static_cast<char*>(Buffer) + Done, Want, &Got, nullptr))
      throw ReadFailure();
    if (Got == 0)
      break;
    Done += Got;
  }
  return Done;
}

void TFileStream::WriteExact(const void* Buffer, size_t Count)
{
  size_t Done = 0;
  while (Done < Count) {
    DWORD Put = 0;
    const DWORD Want = static_cast<DWORD>(std::min(Count - Done, MaxTransfer));
    const BOOL Written = WriteFile(FHandle, static_cast<const char*>(Buffer) + Done, Want, &Put, nullptr);
    // A write that takes nothing without an error has no reason to give;
    // a full disk is the likeliest one.
    if (Written && Put == 0)
      SetLastError(ERROR_HANDLE_DISK_FULL);
    if (!Written || Put == 0)
      throw WriteFailure();
    Done += Put;
  }
}

void TFileStream::StartWriteback(int64_t)
{
  // Windows writes cached files out on its own.
}

void TFileStream::Sync()
{
  if (!FlushFileBuffers(FHandle))
    throw SyncFailure(FName);
}

void TFileStream::Close()
{
  if (FHandle == INVALID_HANDLE_VALUE)
    return;
  const BOOL Closed = CloseHandle(std::exchange(FHandle, INVALID_HANDLE_VALUE));
  if (!Closed)
    throw WriteFailure();
}

#else

std::error_code LastSystemError()
{
  return std::error_code(errno, std::generic_category());
}

namespace {

TFileIdentity IdentityOf(const struct stat& Info)
{
  constexpr int64_t Nano = 1000000000;
  TFileIdentity Identity;
  Identity.Size = static_cast<int64_t>(Info.st_size);
  Identity.Modified = static_cast<int64_t>(Info.st_mtim.tv_sec) * Nano + Info.st_mtim.tv_nsec;
  Identity.Changed = static_cast<int64_t>(Info.st_ctim.tv_sec) * Nano + Info.st_ctim.tv_nsec;
  Identity.Device = static_cast<uint64_t>(Info.st_dev);
  Identity.Inode = static_cast<uint64_t>(Info.st_ino);
  return Identity;
}

}  // namespace

TFileStream::TFileStream(const std::string& FileName, TMode Mode, const std::string& ShownName)
    : FName(ShownName.empty() ? FileName : ShownName)
{
  if (Mode == TMode::Read) {
    // Linux has no mandatory share lock: the source is opened read-only and
    // other programs could still write it: CheckUnchanged finds out.
    // Non-blocking, so that a named pipe without a writer cannot hang us.
    FHandle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (FHandle < 0)
      throw OpenFailure(FileName);
    // Folders, pipes and devices open too, but are no files to analyse.
    struct stat Info;
    if (::fstat(FHandle, &Info) != 0 || !S_ISREG(Info.st_mode)) {
      const bool IsFolder = S_ISDIR(Info.st_mode);
      ::close(FHandle);
      errno = EISDIR;
      throw IsFolder ? OpenFailure(FileName) : OpenFailure(FileName, "Not a regular file");
    }
    ::fcntl(FHandle, F_SETFL, 0);
    FIdentity = IdentityOf(Info);
  } else {
    FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FHandle < 0)
      throw CreateFailure(FName);
  }
}

TFileStream::TFileStream(TNativeHandle Handle, const std::string& ShownName) : FHandle(Handle), FName(ShownName) {}

TFileStream TFileStream::ForReading(TNativeHandle Handle, const std::string& ShownName)
{
  TFileStream Stream(Handle, ShownName);
  struct stat Info;
  if (::fstat(Handle, &Info) != 0)
    throw OpenFailure(ShownName);
  if (!S_ISREG(Info.st_mode))
    throw OpenFailure(ShownName, "Not a regular file");
  Stream.FIdentity = IdentityOf(Info);
  return Stream;
}

TFileStream::~TFileStream()
{
  if (FHandle >= 0)
    ::close(FHandle);
}

TFileStream::TNativeHandle TFileStream::Release()
{
  return std::exchange(FHandle, -1);
}

bool TFileStream::IsRegularFile() const
{
  struct stat Info;
  return ::fstat(FHandle, &Info) == 0 && S_ISREG(Info.st_mode);
}

TFileStream::TFileStream(TFileStream&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, -1)), FName(std::move(Other.FName)), FIdentity(Other.FIdentity)
{
}

TFileStream& TFileStream::operator=(TFileStream&& Other) noexcept
{
  std::swap(FHandle, Other.FHandle);
  std::swap(FName, Other.FName);
  std::swap(FIdentity, Other.FIdentity);
  return *this;
}

// Both the open file and the name: a writer changes the first, a program
// that saves by writing a new file and renaming it over the old one the
// second.
void TFileStream::CheckUnchanged(const std::string& FileName) const
{
  struct stat Open, Named;
  const bool OpenChanged = ::fstat(FHandle, &Open) != 0 || IdentityOf(Open) != FIdentity;
  const bool NameChanged =
      !FileName.empty() && (::stat(FileName.c_str(), &Named) != 0 || IdentityOf(Named) != FIdentity);
  if (OpenChanged || NameChanged) {
    const std::string& Shown = FileName.empty() ? FName : FileName;
    throw EFileStreamError(EFileStreamError::TKind::Changed, Shown, Quoted(Shown) + " changed while it was being cut");
  }
}

void TFileStream::Seek(int64_t Position)
{
  if (Position < 0)
    errno = EINVAL;
  if (Position < 0 || ::lseek(FHandle, static_cast<off_t>(Position), SEEK_SET) < 0)
    throw ReadFailure();
}

int64_t TFileStream::Position() const
{
  const off_t Current = ::lseek(FHandle, 0, SEEK_CUR);
  if (Current < 0)
    throw ReadFailure();
  return static_cast<int64_t>(Current);
}

int64_t TFileStream::Size() const
{
  struct stat Info;
  if (::fstat(FHandle, &Info) != 0)
    throw ReadFailure();
  return static_cast<int64_t>(Info.st_size);
}

size_t TFileStream::Read(void* Buffer, size_t Count)
{
  size_t Done = 0;
  while (Done < Count) {
    const ssize_t Got = ::read(FHandle, static_cast<char*>(Buffer) + Done, std::min(Count - Done, MaxTransfer));
    if (Got < 0 && errno == EINTR)
      continue;
    if (Got < 0)
      throw ReadFailure();
    if (Got == 0)
      break;
    Done += static_cast<size_t>(Got);
  }
  return Done;
}

void TFileStream::WriteExact(const void* Buffer, size_t Count)
{
  size_t Done = 0;
  while (Done < Count) {
    const ssize_t Put = ::write(FHandle, static_cast<const char*>(Buffer) + Done, std::min(Count - Done, MaxTransfer));
    if (Put < 0 && errno == EINTR)
      continue;
    // A write that takes nothing without an error has no reason to give;
    // the system's own word for a full disk is the likeliest one.
    if (Put == 0)
      errno = ENOSPC;
    if (Put <= 0)
      throw WriteFailure();
    Done += static_cast<size_t>(Put);
  }
}

void TFileStream::StartWriteback(int64_t Offset)
{
#ifdef __linux__
  // Failures here show again, and are reported, at the Sync.
  ::sync_file_range(FHandle, Offset, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)Offset;
#endif
}

void TFileStream::Sync()
{
  if (::fsync(FHandle) != 0)
    throw SyncFailure(FName);
}

void TFileStream::Close()
{
  if (FHandle < 0)
    return;
  if (::close(std::exchange(FHandle, -1)) != 0)
    throw WriteFailure();
}

#endif

void TFileStream::ReadExact(void* Buffer, size_t Count)
{
  if (Read(Buffer, Count) != Count)
    throw EndFailure(Position());
}

}  // namespace trimbrook
