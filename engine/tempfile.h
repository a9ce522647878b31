// A file written in a folder before it gets its name. On Linux it has no
// name at all where the file system allows it (O_TMPFILE): a failure, a
// crash or a kill then leaves nothing behind. Elsewhere, and once it is
// parked, a hidden file with a short name (".tb" and 8 hex digits) stands
// in, removed on failure and, on Linux, also when SIGINT, SIGTERM, SIGHUP
// or SIGXFSZ ends a program that asked for it (signalcleanup.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "filestream.h"
#include "folderhandle.h"

namespace trimbrook {

class TTempFile {
public:
  // Makes the file in Folder, which must outlive it. Throws
  // 'Cannot create file "<ShownName>". <reason>'.
  TTempFile(const TFolderHandle& Folder, const std::string& ShownName);
  // Removes the file unless it got a name of its own.
  ~TTempFile();
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  TFileStream& Stream() { return FStream; }
  uint64_t Device() const { return FDevice; }
  uint64_t Inode() const { return FInode; }

  // Gives the file a hidden name, if it has none yet, and closes it: a
  // file parked while it waits for its name holds no open file.
  void Park();
  // Starts writing the file's bytes to the disk and returns at once; a
  // parked file is left to Sync.
  void StartWriteback();
  // Forces the written bytes to the disk; throws "Stream write error".
  void Sync();
  // Sets the permission bits (0777) of the file.
  void SetPermissions(int Bits);
  // Gives the file the name Name in the folder, never replacing what holds
  // it: false, with nothing done, when the name is taken. Throws
  // 'Cannot create file "<ShownName>". <reason>'.
  bool GiveName(const std::string& Name);
  // Swaps the file with what holds Name, in one step: the file has its
  // name, and its former hidden name, returned in Aside, holds what was
  // there, which is the caller's from then on.
  TFolderHandle::TExchange ExchangeWith(const std::string& Name, std::string& Aside);
  // Closes the file; throws "Stream write error" when the system reports a
  // failed write at this point.
  void Close();

private:
  TFileStream Open();
  bool IsOpen();
  const std::string& HiddenName();

  const TFolderHandle& FFolder;
  std::string FShownName;
  std::string FHiddenName;  // empty while the file has no name
  int FCleanupSlot = -1;    // of FHiddenName in the signal-time cleanup
  uint64_t FDevice = 0, FInode = 0;
  // Last: Open() sets the members above.
  TFileStream FStream;
  bool FNamed = false;
};

// A fresh hidden name, ".tb" and 8 hex digits: short whatever the target's
// name, which may be as long as the system allows already.
std::string ShortTempName();

// How many files may wait for their names while open: half of what the
// process may have open, after its soft limit is raised to the hard one;
// more wait parked.
size_t TempFilesKeptOpen();

// Whether new files start without a name (Linux, where the file system
// allows it). On by default; tests switch it off to check the named
// stand-in in process.
void SetUnnamedTempFilesEnabled(bool Enabled);

}  // namespace trimbrook
