// --cue-out and --tracks-out: the plan written as a cue sheet and as a
// track list, beside the pieces or instead of them (with --dry-run).
#pragma once

#include "planoptions.h"
#include "sidefiles.h"
#include "splitplan.h"

// Adds the files the options ask for to Files, and warns of what a sheet
// or a list read back would take otherwise than planned.
void AddPlanFiles(TSideFiles& Files, const TSplitPlan& Plan, const TPlanArgs& Args, const TSourceClock& Clock);
