// What --dry-run prints: the planned pieces, one a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPlannedPiece {
  int64_t Number = 0;
  int64_t Start = 0, End = 0;  // samples
  std::string FileName;        // without its folder
  std::string Title;
  bool NameTaken = false;  // a file of that name exists
};

// A table with the number, start, end, length, file name and title of each
// piece (times as H:MM:SS.mmm), and a mark at names already taken. Names
// and titles are shown Printable: a title from a sheet cannot command the
// terminal.
std::string PlanTable(const std::vector<TPlannedPiece>& Pieces, int32_t SampleRate);
