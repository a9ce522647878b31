// The folders a split writes into: --out, and those that the pieces' names
// make inside it ("{artist}/{album}/{n} {title}"). Missing ones are made;
// those made are removed again, when empty, at the end of a run that wrote
// nothing into them (also one a signal ends), as --out alone always was.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "outputfolder.h"

class TPieceFolders {
public:
  // Names are the pieces' names inside Out. Throws std::runtime_error when
  // a folder cannot be made, or where a folder of a name is a symbolic link:
  // the pieces stay inside --out.
  TPieceFolders(const std::string& Out, const std::vector<std::string>& Names);
  // The innermost folders first, so that a folder is empty when its turn comes.
  ~TPieceFolders();
  TPieceFolders(const TPieceFolders&) = delete;
  TPieceFolders& operator=(const TPieceFolders&) = delete;

private:
  void RemoveEmpty();

  std::vector<std::unique_ptr<TOutputFolder>> FFolders;
};

// Throws std::runtime_error where a folder of a name inside Out is a
// symbolic link or a file: checked before anything is written.
void CheckPieceFolders(const std::string& Out, const std::vector<std::string>& Names);
