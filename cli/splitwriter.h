// Writing the pieces of one split, all from one analysed source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mp3cut.h"
#include "progress.h"

struct TPieceJob {
  int64_t Start = 0, End = 0;  // the source's samples [Start, End)
  std::string FileName;        // where the piece goes
  std::vector<uint8_t> Tag;    // its ID3v2 tag, complete
};

// The first target whose name is taken, or nothing.
std::string FirstTakenName(const std::vector<TPieceJob>& Jobs);

// Writes every piece and returns the bytes written. Pieces are named in
// batches, once a batch is whole and on disk. Unless Overwrite, a name
// taken meanwhile is never replaced (the engine's keep-existing mode). When a
// piece fails (a full disk, a name taken meanwhile) the pieces this run has
// written under names that were free are removed again, and the error says
// so; files that were there before are never touched, except those that
// Overwrite allowed to be replaced, which are not restored.
int64_t WritePieces(TMp3Source& Source, const std::vector<TPieceJob>& Jobs, bool Overwrite, TProgress& Progress);
