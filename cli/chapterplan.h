// A split at the file's own chapters: each chapter a piece, titled as the
// chapter is. Chapter times are milliseconds, turned into the nearest
// sample. What the chapters leave unclear is settled so that the pieces
// still play the source in a row, and said:
// - an empty chapter is skipped;
// - where chapters overlap, the earlier one ends where the later starts;
// - a gap between two chapters joins the chapter before, the audio after
//   the last one joins it, and the audio before the first is the plan's
//   pregap (see pregap.h);
// - an end past the end of the audio is the end of the audio;
// - a chapter that starts at or past the end of the audio, or before one
//   that the table of contents puts in front of it, is refused.
#pragma once

#include <string>
#include <vector>

#include "chapterlist.h"
#include "splitplan.h"

// The milliseconds as the nearest sample at Rate.
int64_t MillisecondsToSamples(int64_t Milliseconds, int32_t Rate);

// Throws std::runtime_error, naming FileName and the chapters' element
// IDs, where the chapters cannot be split at; Notes gets what was settled.
TSplitPlan PlanFromChapters(const TChapterList& List, const std::string& FileName, const TSourceClock& Clock,
                            std::vector<std::string>& Notes);
