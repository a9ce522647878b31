// A plan written as a cue sheet (--cue-out), for players and for the
// cutter to read again: the album's and the tracks' PERFORMER and TITLE,
// and an INDEX 01 where each track starts, to the nearest CD frame (1/75 s).
// Minutes run on past 99 (123:45:67), as long recordings need and common
// readers take. A sheet knows no ends: the audio a plan leaves out between
// two tracks is written as the pregap (INDEX 00) of the track behind it,
// which a reader plays at the end of the track before.
#pragma once

#include <string>
#include <vector>

#include "splitplan.h"

struct TCueText {
  std::string Text;
  std::vector<std::string> Notes;  // what a reader will take otherwise than planned
};

// SourceName is the file the sheet's FILE line names, as the sheet is to
// find it. Throws std::runtime_error for plans no sheet can hold: more than
// 999 tracks, two starts within one CD frame.
TCueText CueSheetText(const TSplitPlan& Plan, const std::string& SourceName, const TSourceClock& Clock);

// Samples as mm:ss:ff, to the nearest CD frame.
std::string CueTime(int64_t Samples, int32_t SampleRate);
