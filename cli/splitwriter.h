// Writing the pieces of one split, all from one analysed source, into one
// folder: all of them get their names, or none does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mp3cut.h"
#include "progress.h"

struct TPieceJob {
  int64_t Start = 0, End = 0;   // the source's samples [Start, End)
  std::string Name;             // its file name in the output folder
  std::vector<uint8_t> Tag;     // its ID3v2 tag, complete
  trimbrook::TGainChange Gain;  // none unless asked for
};

// The first of the pieces' names that is taken in Folder, or nothing.
std::string FirstTakenName(const std::string& Folder, const std::vector<TPieceJob>& Jobs);

// Unless Overwrite, a name taken meanwhile is never replaced (the engine's
// keep-existing mode); with Overwrite, a file or symbolic link that holds a
// piece's name is replaced (the link itself, never what it leads to). Every
// error says why, then what became of the folder: nothing was written and
// the files that were there are as they were, or what could not be put back.
class TSplitWriter {
public:
  TSplitWriter(trimbrook::TMp3Source& Source, const std::string& Folder, bool Overwrite);

  // Writes every piece, none under its name yet; returns the bytes written.
  int64_t Write(const std::vector<TPieceJob>& Jobs, TProgress& Progress);
  // Names all pieces at once. EInterrupted keeps its type (and signal).
  void Commit();
  // What each piece's gain did, in the order of the jobs written.
  const std::vector<trimbrook::TGainReport>& GainReports() const { return FGainReports; }

private:
  std::string Outcome() const;

  trimbrook::TCutBatch FBatch;
  std::string FFolder;
  bool FOverwrite;
  size_t FReplacing = 0;  // names that held a file when the writing began
  std::vector<trimbrook::TGainReport> FGainReports;
};
