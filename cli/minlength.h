// --min-length: no piece shorter than a length, such as the few seconds an
// --every split leaves for its last piece, or a cough between two pauses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "splitplan.h"

// Joins each piece shorter than MinSamples to the piece before it (the
// first one to the piece after it), keeping that piece's title, until none
// is shorter or one is left. Returns a line for each piece joined.
std::vector<std::string> JoinShortPieces(TSplitPlan& Plan, int64_t MinSamples, int32_t SampleRate);
