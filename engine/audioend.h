// Where the frames of a stream really end. A file may hold less audio than
// its size says: a download that was never finished leaves the space it
// reserved as zeros, a damaged copy ends in junk. Those bytes must count for
// no frames, nor be copied as any.
#pragma once

#include <cstdint>

#include "filestream.h"
#include "streamlayout.h"

namespace trimbrook {

// The end of the last whole frame of Layout's stream before Layout.AudioEnd
// (Layout.FirstAudioFrame when there is none). Only the last block of a
// healthy stream is read; from a damaged tail the search steps back a block
// at a time until it meets frames again.
int64_t LastFrameEnd(TFileStream& Stream, const TStreamLayout& Layout);

}  // namespace trimbrook
