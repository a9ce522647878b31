// Files written in one folder take their names as one step that can be
// taken back: the folder is locked against other runs naming files in it,
// the cleanup signals are held, and a file that held a name before is kept
// aside under a hidden name until the end, so that an undo puts every name
// back as it was. Only what this naming put under a name is ever removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folderhandle.h"
#include "signalcleanup.h"
#include "tempfile.h"

namespace trimbrook {

class TFolderNaming {
public:
  // Waits for the folder's lock, then holds the cleanup signals.
  explicit TFolderNaming(TFolderHandle& Folder);
  // Undoes what Finish did not make final.
  ~TFolderNaming();
  TFolderNaming(const TFolderNaming&) = delete;
  TFolderNaming& operator=(const TFolderNaming&) = delete;

  // Gives File the name Name. What holds the name is replaced only with
  // Replace, and only a regular file (whose permission bits File takes) or
  // a symbolic link (replaced itself, never what it leads to). False, with
  // nothing done, for a taken name without Replace. Throws
  // 'Cannot create file "<ShownName>". <reason>' ("Not a regular file").
  bool Place(TTempFile& File, const std::string& Name, const std::string& ShownName, bool Replace);
  // Puts the new names on the disk, in the folder and in the subfolders
  // they lie in; throws as TFolderHandle::Sync.
  void Sync();
  // Makes the names final: the files they held before are removed.
  void Finish();
  // Takes back every name given, in reverse order, and puts each file kept
  // aside back under its name. Returns what could not be put back, in
  // words; empty when everything is as it was.
  std::string Undo();

private:
  struct TStep {
    std::string Name, ShownName;
    uint64_t Device = 0, Inode = 0;  // of the file this naming put there
    bool Named = false;
    std::string Aside;  // the hidden name of what held Name before, if anything
  };
  std::string MoveAside(const std::string& Name, const std::string& ShownName);
  bool StillOurs(const TStep& Step) const;
  std::string PutBack(const TStep& Step);

  TFolderHandle& FFolder;
  std::optional<TCleanupSignalsHeld> FHeld;
  std::vector<TStep> FSteps;
};

}  // namespace trimbrook
