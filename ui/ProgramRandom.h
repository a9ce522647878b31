// The program's one pseudo-random generator.
//
// It starts from a fixed state, never from the clock, so the sequence of draws
// is the same on every run; it is shared by the whole program, so successive
// users (such as each opening of the About window) continue the sequence
// rather than restart it. User-interface thread only.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t ProgramRandomStartState = 0x853c49e6748fea9bULL;

// A number from 0 to count - 1; 0 when count is not positive.
int ProgramRandom(int count);

// The generator's state, to replay a sequence (tests) or to restart it.
std::uint64_t ProgramRandomState();
void SetProgramRandomState(std::uint64_t state);
void ResetProgramRandom();
