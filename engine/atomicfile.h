// An output file that is complete or absent: its bytes go to a temporary
// file in the target's folder (tempfile.h), which gets the target's name
// only once it is whole and on disk. Until then an existing file of that
// name is untouched; a failure, a crash or a kill leaves nothing behind.
#pragma once

#include <string>

#include "filestream.h"
#include "folderhandle.h"
#include "tempfile.h"

namespace trimbrook {

class TAtomicFile {
public:
  // Prepares the file in the target's folder. A target that is a symbolic
  // link stands for the file it names (the link stays). Throws
  // 'Cannot create file "<TargetName>". <reason>', with the reason
  // "Not a regular file" for a folder, pipe, socket or device.
  explicit TAtomicFile(const std::string& TargetName);
  // Removes the file unless Commit gave it the target's name.
  ~TAtomicFile() = default;
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  TFileStream& Stream() { return FFile.Stream(); }

  // Syncs the file and gives it the target's name, waiting for the folder
  // to be on disk too. With ReplaceExisting an existing target is replaced
  // and its permission bits carried over; with ReplaceExisting false it is
  // kept: the result is then false and the file is removed. Throws "Stream
  // write error" when the data cannot be made durable, 'Cannot create file
  // ...' when the name cannot be given, 'Cannot sync folder ...' when the
  // folder cannot be; the target is then as it was.
  bool Commit(bool ReplaceExisting);

private:
  std::string FTargetName;  // as the caller gave it, for messages
  std::string FFinalName;   // the file the target stands for, symbolic links followed
  TFolderHandle FFolder;
  TTempFile FFile;
};

}  // namespace trimbrook
