// The audio before the first track of a cue sheet, a track list or the
// chapters (the pregap of track 1) is never dropped unsaid:
//   first  joins it to the first piece (the default)
//   own    makes it a piece of its own, number 0, before track 1
//   drop   leaves it out
#pragma once

#include <optional>
#include <string>

#include "splitplan.h"

// "first", "own" or "drop"; nothing for another word.
std::optional<TPregapMode> PregapModeOf(const std::string& Word);

// Does with the audio before the plan's first piece what Mode says, and
// records it in Plan.Pregap; a plan that starts at 0 has no pregap.
void ApplyPregap(TSplitPlan& Plan, TPregapMode Mode);

// The number of the piece at Index (the pregap's is 0), and how many
// tracks the plan has (the pregap not counted): "n/N".
int64_t PieceNumberAt(const TSplitPlan& Plan, size_t Index);
int64_t TrackCount(const TSplitPlan& Plan);

// What the dry run says of the pregap, one line; empty without one.
std::string PregapNote(const TSplitPlan& Plan, int32_t SampleRate);
