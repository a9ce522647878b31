/*
 * Gives the finished pieces of a batch their names in two passes: the first only looks for names
 * that must be kept, the second places the files. The caller owns Naming and has to undo it when
 * NameAll throws.
 */
#include "pendingpieces.h"

#include "mp3errors.h"
#include "signalcleanup.h"

namespace trimbrook {

namespace {

void StopIfInterrupted()
{
  if (const int Signal = TakePendingCleanupSignal())
    throw EInterrupted(Signal);
}

}  // namespace

TPendingPiece::TPendingPiece(const std::string& FileName, const TFolderHandle& Folder, bool ReplaceExisting)
    : Name(FileName), ShownName(Folder.PathOf(FileName)), Replace(ReplaceExisting), File(Folder, ShownName)
{
}

void NameAll(const TPendingPieces& Pieces, const TFolderHandle& Folder, TFolderNaming& Naming)
{
  for (const auto& Piece : Pieces)
    if (!Piece->Replace && Folder.Entry(Piece->Name))
      throw ETargetExists(Piece->ShownName);
  for (const auto& Piece : Pieces) {
    StopIfInterrupted();
    if (!Naming.Place(Piece->File, Piece->Name, Piece->ShownName, Piece->Replace))
      throw ETargetExists(Piece->ShownName);
  }
  // A file that fails as it closes may not hold what was written.
  for (const auto& Piece : Pieces)
    Piece->File.Close();
  Naming.Sync();
  // After this look a signal no longer keeps Finish from running.
  StopIfInterrupted();
  Naming.Finish();
}

}  // namespace trimbrook
