// The analysis of an MP3 file, made once when it is opened: where its tags,
// header frame and audio frames lie, and how many samples it plays.
#pragma once

#include "filestream.h"
#include "frameindex.h"
#include "streamlayout.h"

namespace trimbrook {

// Analyses the file open in Stream. Where the frames have to be counted (a
// VBR file without a header frame, or one whose header frame does not agree
// with the bytes there), their positions go to Frames, if given, on the way.
// Throws EMP3Error('Stream read error: "<name>" holds no MPEG audio', or
// where the file ends inside its first tag or frame, 'is cut short: ...').
TStreamLayout AnalyseStream(TFileStream& Stream, TFrameIndex* Frames);

}  // namespace trimbrook
