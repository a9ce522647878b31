// Messages that both segment layouts give.
#pragma once

#include <cstdint>
#include <string>

// The segment's start lies at or past the end of the audio.
std::string BeyondEndMessage(int32_t StartSeconds, double Duration);
