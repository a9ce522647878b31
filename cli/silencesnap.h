// Moving a plan's split points onto the pauses of the audio: each point to
// the middle of the nearest silence within a window around it, so that a
// cue sheet or a track list that is a little off still cuts in the pauses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "splitplan.h"

// Moves each start and end of the plan's pieces (but for the start and the
// end of the audio) to the middle of the nearest silence that lies at most
// Window samples away (one the point lies in is nearest); where two pieces
// meet, both move together. A point is kept where no silence is that near,
// or where its move would pass a neighbouring point. Returns a line for
// each point moved or kept, for the user.
std::vector<std::string> SnapToSilences(TSplitPlan& Plan, const std::vector<TSilence>& Silences, int64_t Window,
                                        const TSourceClock& Clock);
