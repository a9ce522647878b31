// The ID3v2 tag of a file marked with chapters: the source's tag with its
// chapter frames replaced by one CHAP frame a chapter, each titled by a
// TIT2 sub-frame, under one top-level, ordered table of contents (CTOC
// "toc"), as players read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "piecetags.h"  // TId3Version

struct TChapterMark {
  int64_t StartMs = 0, EndMs = 0;
  // Where the chapter's first frame starts and its last one ends, counted
  // from the start of the marked file; -1 where not known.
  int64_t StartOffset = -1, EndOffset = -1;
  std::string Title;  // UTF-8; empty: no TIT2
};

// SourceTag may be empty (the source had none). Without marks the tag
// keeps no chapter frame at all.
std::vector<uint8_t> ChapterTag(const std::vector<uint8_t>& SourceTag, const std::vector<TChapterMark>& Marks,
                                TId3Version Version);

// The element ID of chapter Number (from 1), as ChapterTag names it.
std::string ChapterId(size_t Number);
