// Pieces written complete into files without their names, waiting to be
// named all at once in one folder (a batch's, mp3cut.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "folderhandle.h"
#include "foldernaming.h"
#include "tempfile.h"

namespace trimbrook {

struct TPendingPiece {
  std::string Name;       // in the folder
  std::string ShownName;  // the path messages give
  bool Replace = false;   // what holds the name may be replaced
  TTempFile File;
  int64_t Size = 0;

  TPendingPiece(const std::string& FileName, const TFolderHandle& Folder, bool ReplaceExisting);
};

using TPendingPieces = std::vector<std::unique_ptr<TPendingPiece>>;

// Names every piece, or throws with the names given so far still for
// Naming to take back. A name taken that was to be kept stops the batch
// with ETargetExists before any name is given; a cleanup signal that
// arrives meanwhile with EInterrupted.
void NameAll(const TPendingPieces& Pieces, const TFolderHandle& Folder, TFolderNaming& Naming);

}  // namespace trimbrook
