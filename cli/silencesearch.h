// The search for silences that splits at them and snaps to them: the
// levels decoded in 10 ms bins, damage reported, the silences placed on the
// source's own sample count.
#pragma once

#include <string>
#include <vector>

#include "audiolevels.h"
#include "progress.h"
#include "splitplan.h"

struct TSilenceRule {
  double MinSeconds = 2;
  double ThresholdDbfs = -50;
};

// Warns on stderr of damage found on the way, and searches on behind it.
std::vector<TSilence> SearchSilences(const std::string& File, const TSilenceRule& Rule, const TSourceClock& Clock,
                                     TProgress& Progress);

// "of at least 2 s below -50 dBFS"
std::string Described(const TSilenceRule& Rule);

// How many of the silences lie inside the audio, neither at its start nor
// at its end.
size_t InnerSilences(const std::vector<TSilence>& Silences, const TSourceClock& Clock);
