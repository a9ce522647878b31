// A fault in a file the user handed the cutter (a cue sheet, a track list):
// the message names the file and the line, so it can be mended at once.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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
