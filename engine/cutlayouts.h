// The two ways a cut lays out the source's frames in a piece (piecewriter.h
// writes what goes around them).
#pragma once

#include <cstdint>

#include "piecewriter.h"
#include "streamlayout.h"

namespace trimbrook {

// Sample-exact (samplecut.cpp): a gapless decoder plays exactly the source's
// samples [Start, End). Throws NoFramesFrom(Start) where the source has no
// frame to copy (piecewriter.h).
void WriteSampleExactPiece(TCutSource& Source, int64_t Start, int64_t End, TPieceWriter& Piece);
// The source's samples before Start that ffmpeg plays in front of the
// sample-exact piece [Start, End) (see samplecut.cpp).
int64_t SampleExactFfmpegLeadIn(int64_t Start, int64_t End, const TStreamLayout& Layout);

// Frames only (framescut.cpp): the source's audio frames First to Last
// (inclusive, numbered from 0 behind the header frame), byte for byte;
// fewer where the audio ends first. False, with the piece unfinished, when
// the source has no frame First.
bool WriteWholeFramesPiece(TCutSource& Source, int64_t First, int64_t Last, TPieceWriter& Piece);

}  // namespace trimbrook
