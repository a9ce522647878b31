// An output file that is complete or absent: the bytes go to a temporary
// file beside the target, which takes the target's name only once it is
// whole and on disk. Until then an existing file of that name is untouched;
// a failure leaves no trace.
#pragma once

#include <string>

#include "filestream.h"

class TAtomicFile {
public:
  // Creates the temporary file in the target's folder; throws
  // 'Cannot create file "<TargetName>". <reason>'.
  explicit TAtomicFile(const std::string& TargetName);
  // Removes the temporary file unless Commit moved it into place.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  TFileStream& Stream() { return FStream; }

  // Syncs and closes the file, then gives it the target's name. With
  // ReplaceExisting false an existing target is kept: the result is then
  // false and the temporary file is removed. Throws "Stream write error"
  // when the data cannot be made durable, and 'Cannot create file ...' when
  // the move fails.
  bool Commit(bool ReplaceExisting);

private:
  std::string FTargetName;
  std::string FTempName;
  TFileStream FStream;
  bool FCommitted = false;
};
