// The files a run writes beside its pieces or its marked file (a cue sheet,
// a track list, a playlist), each complete or absent: written before the
// pieces, without their names, and named once the pieces have theirs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mp3cut.h"

class TSideFiles {
public:
  explicit TSideFiles(bool Overwrite) : FOverwrite(Overwrite) {}

  // Writes Text into a file that is to be Path. Throws ETargetExists when
  // the name is taken and the run may not overwrite (OtherWay says how to
  // give another name, as TargetExists has it), and as TWholeFile.
  void Add(const std::string& Path, const std::string& Text, const std::string& OtherWay);
  // Gives them their names; returns their paths, for the report.
  std::vector<std::string> Commit();

private:
  bool FOverwrite;
  std::vector<std::pair<std::string, std::unique_ptr<trimbrook::TWholeFile>>> FFiles;
};

// "Wrote PATH" on stdout for each.
void SayWritten(const std::vector<std::string>& Paths);
