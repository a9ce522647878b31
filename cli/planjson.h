// What --dry-run --json prints: the planned pieces as JSON, one object a
// line, one line a piece (cli/schema/plan.schema.json describes them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dryrun.h"

// The lines for Pieces of a source of SampleRate, to be written into Folder.
std::string PlanJsonLines(const std::vector<TPlannedPiece>& Pieces, int32_t SampleRate, const std::string& Folder);
