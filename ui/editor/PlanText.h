// A plan written out as the cutter reads plans, so that it can be loaded
// again (in the editor, or by trimbrook-cut split --cue / --tracks).
#pragma once

#include "splitplan.h"

#include <string>

// A cue sheet for the audio file AudioName: each piece a track from its
// start, with its title and artist, the album's title, artist, date, genre
// and comment. A cue sheet counts in CD frames (1/75 s) and a track lasts
// until the next one starts, so the pieces come back starting within 7 ms
// of where they were, and a stretch left out between two pieces comes back
// as the end of the piece before.
std::string CueSheetText(const TSplitPlan& Plan, const std::string& AudioName, int32_t SampleRate);

// A track list, a line "START - END TITLE" for each piece, with the album's
// title as a remark in front. The times keep every piece's stretch to the
// sample: milliseconds where they do, more digits where they do not.
std::string TrackListText(const TSplitPlan& Plan, const TSourceClock& Clock);
