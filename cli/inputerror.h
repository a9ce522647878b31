// Faults in a file the user handed the cutter (a cue sheet, a track list).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A fault at one line: the message names the file and the line, so it can
// be mended at once.
class EInputError : public std::runtime_error {
public:
  EInputError(const std::string& FileName, int32_t Line, const std::string& Message)
      : std::runtime_error(FileName + ", line " + std::to_string(Line) + ": " + Message), FLine(Line)
  {
  }
  int32_t Line() const { return FLine; }

private:
  int32_t FLine;
};

// A file that names no track at all: a fault of the whole file, with no
// line to point at.
class ENoTrack : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
