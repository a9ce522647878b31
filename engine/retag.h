// A copy of a file with other ID3v2 tags in front: the chapters or the tags
// of an MP3 file changed without touching a byte of its audio.
//
//   [new ID3v2 tag] [the source's bytes from TagsEnd to its end: junk, header frame, frames, APE, ID3v1]
#pragma once

#include <cstdint>
#include <span>

#include "filestream.h"
#include "frameindex.h"
#include "streamlayout.h"

namespace trimbrook {

// Writes Tag, then the source's bytes behind its leading ID3v2 tags, into
// Target; returns the bytes written.
int64_t WriteWithTag(TFileStream& Source, const TStreamLayout& Layout, std::span<const uint8_t> Tag,
                     TFileStream& Target);

// Where the source's audio frames First to Last (numbered from 0 behind
// the header frame; Last past the last frame means the last) lie: the
// offset of the first, and where the last ends. Frames a damaged stream
// does not reach give the end of the audio. Frames learns the positions
// walked, as a cut's walk does.
struct TFrameBytes {
  int64_t Begin = 0, End = 0;
};
TFrameBytes FrameBytes(TFileStream& Source, const TStreamLayout& Layout, TFrameIndex* Frames, int64_t First,
                       int64_t Last);

}  // namespace trimbrook
