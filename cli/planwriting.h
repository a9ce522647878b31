// What the cue sheet and the track list that a plan is written as share:
// the tracks they list, which leave the pregap out, and the album's artist.
#pragma once

#include <string>
#include <vector>

#include "splitplan.h"

struct TWrittenTrack {
  int64_t Start = 0, End = 0;
  std::string Title, Performer;  // the performer only where it is not the album's
};

struct TWrittenPlan {
  std::string Title, Performer;  // the album's
  std::vector<TWrittenTrack> Tracks;
  // The plan leaves out the audio before its first track, though it has no
  // pregap: read back, the list needs --pregap drop to do so again.
  bool LeavesOutStart = false;
};

// The plan's tracks: the pregap's piece (--pregap own) left out and the
// first track starting where the pregap ends, so that a sheet or a list
// read back with the same --pregap gives the same pieces.
TWrittenPlan WrittenPlanOf(const TSplitPlan& Plan);
