// A small file stream with 64-bit offsets: all the engine needs of the
// platform's files. Its errors (mp3errors.h) carry messages a user can be
// shown: what failed, then why, and which file:
//
//   Stream read error: Input/output error (reading "album.mp3")
//   Stream read error: "album.mp3" ends unexpectedly at byte 81920
//   Stream write error: No space left on device (writing "out/song(3).mp3")
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "mp3errors.h"

namespace trimbrook {

// What tells a changed file from an unchanged one.
struct TFileIdentity {
  int64_t Size = 0;
  int64_t Modified = 0;  // nanoseconds
  int64_t Changed = 0;   // nanoseconds; moves even when a writer puts the modification time back
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};

class TFileStream {
public:
#ifdef _WIN32
  using TNativeHandle = void*;
#else
  using TNativeHandle = int;
#endif

  enum class TMode {
    Read,      // an existing file, read-only; others may read but not write it
    CreateNew  // a new file for writing; fails when the name exists
  };

  // Throws EFileStreamError: 'Cannot open file "<name>". <reason>' for Read,
  // 'Cannot create file "<ShownName>". <reason>' for CreateNew (ShownName
  // defaults to FileName; a temporary file reports the file it stands for).
  TFileStream(const std::string& FileName, TMode Mode, const std::string& ShownName = {});
  // Takes over a handle opened elsewhere (for writing) and closes it;
  // ShownName names it in messages.
  explicit TFileStream(TNativeHandle Handle, const std::string& ShownName = {});
  // Takes over a handle opened elsewhere for reading, as a source is read
  // (a file without a name, say), and records what CheckUnchanged compares.
  // Throws 'Cannot open file "<ShownName>". Not a regular file' for
  // anything but a regular file, closing the handle.
  static TFileStream ForReading(TNativeHandle Handle, const std::string& ShownName);
  ~TFileStream();
  TFileStream(TFileStream&& Other) noexcept;
  TFileStream& operator=(TFileStream&& Other) noexcept;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  void Seek(int64_t Position);
  int64_t Size() const;

  // Reads up to Count bytes at the current position; returns how many came.
  size_t Read(void* Buffer, size_t Count);
  // Reads exactly Count bytes or throws "Stream read error: ..." (EndFailure
  // where the file ends first).
  void ReadExact(void* Buffer, size_t Count);
  // Writes exactly Count bytes or throws "Stream write error: ...".
  void WriteExact(const void* Buffer, size_t Count);
  // Has the system start writing the bytes from Offset to the end of the
  // file to the disk, without waiting: the disk then works while the
  // program writes on, and the final Sync waits for little more than the
  // last bytes. Advice only; where the system cannot, nothing.
  void StartWriteback(int64_t Offset);
  // Forces the written bytes to the disk; throws "Stream write error: ...".
  void Sync();
  // Closes the file; throws "Stream write error: ..." if the system reports
  // a failure of an earlier write at this point.
  void Close();
  // Hands the handle back without closing it: the stream is closed from
  // then on, and the caller's handle is the caller's again.
  TNativeHandle Release();
  // Whether the file is a regular one, which can seek (no pipe, terminal
  // or device).
  bool IsRegularFile() const;

  // Throws EFileStreamError('"<FileName>" changed while it was being cut')
  // when the file opened for reading is no longer as it was when opened:
  // written to (size or times), or its name now taken by another file.
  // A cut checks this before its output takes the target's name, since
  // frames read from a file that someone writes at the same time may be
  // half old, half new. An empty FileName checks the open file alone: a
  // file without a name cannot be replaced under it.
  void CheckUnchanged(const std::string& FileName) const;

  TNativeHandle Handle() const
  {
    return FHandle;
  }
  // The name that messages give the file.
  const std::string& Name() const
  {
    return FName;
  }

  // The errors of this file, with the system's reason for its most recent
  // error: 'Stream read error: <reason> (reading "<name>")' and 'Stream write
  // error: <reason> (writing "<name>")'.
  EFileStreamError ReadFailure() const;
  EFileStreamError WriteFailure() const;
  // The file ends at Offset, where more bytes were expected: 'Stream read
  // error: "<name>" ends unexpectedly at byte <Offset>', and how long it was
  // when opened if it has been cut short since.
  EFileStreamError EndFailure(int64_t Offset) const;

private:
  int64_t Position() const;

  TNativeHandle FHandle;
  std::string FName;
  TFileIdentity FIdentity;  // recorded for TMode::Read
};

// "Stream read error: <Reason>".
std::string ReadErrorText(const std::string& Reason);
// A file's name as messages quote it.
std::string Quoted(const std::string& Name);

// The system's most recent error, and its text for messages to the user.
std::error_code LastSystemError();
std::string LastSystemErrorText();

// 'Cannot open file "<Name>". <reason>' and 'Cannot create file "<Name>".
// <reason>', with the system's most recent error as the reason, or with
// Reason where the engine found the fault itself.
EFileStreamError OpenFailure(const std::string& Name);
EFileStreamError OpenFailure(const std::string& Name, const std::string& Reason);
EFileStreamError CreateFailure(const std::string& Name);
EFileStreamError CreateFailure(const std::string& Name, const std::string& Reason);
// 'Stream write error: <reason> (writing "<Name>" to the disk)', with the
// system's most recent error as the reason: the file's bytes could not be
// made durable.
EFileStreamError SyncFailure(const std::string& Name);

}  // namespace trimbrook
