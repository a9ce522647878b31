// Where the tags of an MP3 file lie: ID3v2 tags at the front, one or more
// in a row, and an ID3v1 tag in the last 128 bytes; in front of that (or at
// the end), APE tags and Lyrics3v2 blocks, in either order. What lies between
// the tags and the first frame is neither tag nor audio.
#pragma once

#include <cstdint>

#include "filestream.h"

namespace trimbrook {

constexpr int32_t Id3v1TagSize = 128;

// Where the ID3v2 tags at the start of the file end, each as long as its own
// header says (size, header and, where the flags say so, footer); 0 when the
// file begins with none. Never past Size.
int64_t LeadingTagsEnd(TFileStream& Stream, int64_t Size);
// The same, without the limit: past Size when the file ends inside a tag.
int64_t LeadingTagsClaim(TFileStream& Stream, int64_t Size);

// Where the first of them ends; 0 without, never past Size.
int64_t FirstTagEnd(TFileStream& Stream, int64_t Size);

// Whether the file's last 128 bytes begin with "TAG".
bool EndsWithId3v1Tag(TFileStream& Stream, int64_t Size);

// Where the APE tags and Lyrics3v2 blocks that end at End begin (End when
// there are none), none of them reaching before Floor.
int64_t TrailingTagsStart(TFileStream& Stream, int64_t Floor, int64_t End);

}  // namespace trimbrook
