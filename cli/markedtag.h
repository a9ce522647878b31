// The ID3v2 tag of a copy of a source marked with pieces as its chapters:
// the source's own tag, its chapter frames replaced by one a piece, each
// pointing at the frames the piece starts and ends in, as they lie in the
// marked copy (whose audio is the source's byte for byte).
#pragma once

#include <cstdint>
#include <vector>

#include "mp3cut.h"
#include "piecetags.h"  // TId3Version
#include "splitplan.h"

// Reads the source's tag from its file; without pieces the tag keeps no
// chapter frame at all. Throws std::runtime_error when the tag cannot be
// read, as ReadId3v2Tag does.
std::vector<uint8_t> MarkedTag(trimbrook::TMp3Source& Source, const std::vector<TPiece>& Pieces, TId3Version Version);
