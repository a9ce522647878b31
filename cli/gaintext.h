// How the cutter words a gain in its reports:
//   +3 steps (+4.5 dB)    -21.3 LUFS, peak -3.2 dBFS
//   7 granules clamped (at most +12 steps clamp none)    2 unreadable frames left as they were
#pragma once

#include <string>

#include "loudness.h"
#include "mp3cut.h"

std::string StepsText(int32_t Steps);
std::string LoudnessText(const TLoudness& Loudness);
// What the gain of Steps did beyond its steps, each part behind ", "; empty
// when it clamped nothing and read every frame.
std::string GainOutcomeText(const trimbrook::TGainReport& Report, int32_t Steps);
// The loudness the steps chose by normalising lead to, and why fewer were taken.
std::string NormalizedText(const TLoudness& Before, const TNormalizing& Chosen, double TargetLufs);
