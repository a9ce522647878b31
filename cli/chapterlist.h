// The chapters an MP3 file's ID3v2 tag holds: its CHAP frames, in the order
// of its top-level table of contents (CTOC) where there is an ordered one,
// else by their start times. Read with TagLib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TChapter {
  std::string Id;                  // the frame's element ID, as the tag has it
  int64_t StartMs = 0, EndMs = 0;  // from the first sample a gapless player plays
  std::string Title;               // UTF-8, of its TIT2 sub-frame; empty without one
};

struct TChapterList {
  std::vector<TChapter> Chapters;
  bool FromTable = false;  // in the order of a top-level ordered CTOC
  // What is odd about the tables, in words: entries that name no frame, a
  // chapter listed twice, chapters left out of the table.
  std::vector<std::string> Notes;
};

// The file's chapters; none where it has no ID3v2 tag or no CHAP frame.
// Throws std::runtime_error when the file cannot be opened. TagLib opens
// what it is given, so FileName must be known for a regular file (one a
// TMp3Source has opened): a FIFO would block it.
TChapterList ReadChapterList(const std::string& FileName);
// The same, without the notes: what a listing of the file shows.
std::vector<TChapter> ReadChapters(const std::string& FileName);

// The chapters of an ID3v2 tag held as bytes.
TChapterList ChapterListOfTag(const std::vector<uint8_t>& Tag);
