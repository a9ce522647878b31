// An output file that is complete or absent. On Linux the bytes go to a
// file without a name in the target's folder, which gets the target's name
// only once it is whole and on disk: until then an existing file of that
// name is untouched, and a failure, a crash or a kill leaves nothing behind.
// Where the file system cannot make unnamed files (and on other systems) a
// temporary file with a short name stands in, removed on failure and, on
// Linux, also when SIGINT, SIGTERM, SIGHUP or SIGXFSZ ends the program.
#pragma once

#include <string>

#include "filestream.h"

class TAtomicFile {
public:
  // Prepares the file in the target's folder. A target that is a symbolic
  // link stands for the file it names (the link stays). Throws
  // 'Cannot create file "<TargetName>". <reason>', with the reason
  // "Not a regular file" for a folder, pipe, socket or device.
  explicit TAtomicFile(const std::string& TargetName);
  // Removes the file unless Commit gave it the target's name.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  TFileStream& Stream() { return FStream; }

  // Syncs the file and gives it the target's name. With ReplaceExisting an
  // existing target is replaced and its permission bits carried over; with
  // ReplaceExisting false it is kept: the result is then false and the file
  // is removed. Throws "Stream write error" when the data cannot be made
  // durable, and 'Cannot create file ...' when the name cannot be given.
  bool Commit(bool ReplaceExisting);
  // The same without waiting for the folder's entry to reach the disk, for
  // many files named together; SyncFolder then waits once.
  bool CommitUnsynced(bool ReplaceExisting);
  void SyncFolder();

private:
  TFileStream OpenTempFile();
  bool GiveName(bool ReplaceExisting);

  std::string FTargetName;  // as the caller gave it, for messages
  std::string FFinalName;   // the file the target stands for, symbolic links followed
  std::string FTempName;    // in the target's folder; empty while the file has no name
  int FFolder = -1;         // handle of the target's folder (Linux)
  int FCleanupSlot = -1;    // of FTempName in the signal-time cleanup (Linux)
  TFileStream FStream;
  bool FCommitted = false;
};

// Whether new files start without a name (Linux, where the file system
// allows it). On by default, off with TRIMBROOK_NO_UNNAMED_TEMP=1 in the
// environment; tests switch it to check the named stand-in.
void SetUnnamedTempFilesEnabled(bool Enabled);
