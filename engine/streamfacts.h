// What a program that reports on a file shows beyond the stream layout: the
// header frame's kind, the LAME extension's values and the ID3v2 version.
#pragma once

#include "filestream.h"
#include "mp3cut.h"
#include "streamlayout.h"

namespace trimbrook {

// Reads the encoder's name from the header frame and the version from the
// first ID3v2 tag of the file open in Stream, analysed as Layout.
TStreamFacts StreamFacts(TFileStream& Stream, const TStreamLayout& Layout);

}  // namespace trimbrook
