// The line check of a cue sheet, before libcue reads it. libcue reads what
// it can and bends or skips what it cannot: "00:6x:00" becomes six seconds,
// a title of two unquoted words loses the second, a comment with DATE inside
// sets the date, a quote left open swallows the lines below it, a time past
// 477218 minutes overflows. Every line is checked against the part of the
// grammar that libcue reads as written, so that a fault is reported at its
// line instead of guessed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Longer than any recording; libcue counts CD frames in an int, which
// 477218 minutes overflow.
constexpr int64_t MaxCueMinutes = 99999;

// Where a track's lines are.
struct TTrackLines {
  int32_t Number = 0;     // as its TRACK line numbers it
  size_t TrackLine = 0;   // index of its TRACK line
  size_t EndLine = 0;     // one past its last line
  int32_t IndexLine = 0;  // line number of its INDEX 01
  size_t FileLine = 0;    // index of the FILE line it belongs to
};

struct TSheetLayout {
  std::vector<std::string> Lines;
  size_t FirstTrack = 0;  // index of the first TRACK line
  std::string Comment;    // REM COMMENT of the disc, which libcue drops
  std::vector<TTrackLines> Tracks;
};

// Throws EInputError at the first line libcue would not read as written and
// at a track without INDEX 01, ENoTrack when the sheet has no TRACK.
TSheetLayout CheckCueLines(std::vector<std::string> Lines, const std::string& SheetName);

// Whether Line is a remark that is only a comment (REM COMMENT ..., REM
// DISCID ...). libcue scans remarks for its commands anywhere in them, so
// comments are kept from it: "REM COMMENT updated" would set the date.
bool IsCommentLine(const std::string& Line);
