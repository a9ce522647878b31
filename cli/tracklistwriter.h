// A plan written as a track list (--tracks-out), in the shape the cutter
// reads best: "START TITLE" a line, "START - END TITLE" where a track ends
// before the next one starts, "Artist - Title" on every line where the
// tracks' artists differ. Each time is written with as few decimals as give its sample
// back exactly (0:06.4, 0:01:40.000023), so a list read back gives the
// same pieces to the sample.
#pragma once

#include <string>
#include <vector>

#include "splitplan.h"

struct TListText {
  std::string Text;
  std::vector<std::string> Notes;  // what a reader will take otherwise than planned
};

TListText TrackListText(const TSplitPlan& Plan, const TSourceClock& Clock);

// The sample as H:MM:SS with the fewest decimals that Clock.SampleAt turns
// back into it.
std::string ExactTime(int64_t Sample, const TSourceClock& Clock);
