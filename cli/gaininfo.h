// The gain lines of trimbrook-cut info:
//   Global gain:      118 to 203 (12 granules at 0, silent)
//   Gain headroom:    +52 steps up, -117 down before a granule is clamped
#pragma once

#include "mp3cut.h"

void PrintGainRange(const trimbrook::TGainRange& Range);
