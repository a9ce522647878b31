// One line of a track list as people paste them from a video's description
// or a forum post, read both ways: with the time in front of the title, and
// with the time behind it. Which way a list means is the list's to say (see
// tracklist.h); a line alone is often both or neither.
//
//   In front, after a bullet (- * • ▶) or a track number (5.  05 -  1)  #3):
//     0:00 Title   [6:39] Title   (6:39) Title   6:39 - Title   6:39 – Title
//     6:39 | Title   5. 16:23 Title   05 - 16:23 - Title   1:00 - 2:30 Title
//   Behind, the number or bullet in front left out:
//     Title 20:11   Title - 20:11   Title (20:11)   Title [20:11]   1. Title 3:45
//
// A time in front may be bare seconds (12.5 Title) where no other time
// stands behind; behind, it needs a colon (a title may end in a number).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "timeparse.h"

struct TLineTime {
  TCutTime Start;
  std::optional<TCutTime> End;  // of a range: START - END TITLE
  std::string Title;            // the rest, without the separators around it
  bool BareSeconds = false;     // a start without a colon (12.5)
};

struct TTrackLine {
  std::optional<TLineTime> Front, Back;
  // A word that stands where a time would and almost is one ("1:75",
  // "0:00:10junk"), where the line has no time: a slip to be pointed at,
  // not a header to be skipped.
  std::string BadTime;
  bool BadTimeInFront = false;
};

// Line is one line of the list, UTF-8, without its line end.
TTrackLine ReadTrackLine(const std::string& Line);
