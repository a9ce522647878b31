#include "ProgramRandom.h"

namespace {

// A 64-bit linear congruential step (every state is valid, the period is 2^64)
// with a permuted 32-bit output, so that the low bits are as good as the high.
constexpr std::uint64_t StepMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t StepIncrement = 1442695040888963407ULL;

std::uint64_t State = ProgramRandomStartState;

std::uint32_t NextWord()
{
  const std::uint64_t old = State;
  State = old * StepMultiplier + StepIncrement;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

}  // namespace

int ProgramRandom(int count)
{
  if (count <= 0)
    return 0;
  // Scale the word into the range by a multiply and shift: no division, and
  // the bias for the small ranges used here is far below one in a million.
  const std::uint64_t scaled = std::uint64_t{NextWord()} * static_cast<std::uint32_t>(count);
  return static_cast<int>(scaled >> 32u);
}

std::uint64_t ProgramRandomState()
{
  return State;
}

void SetProgramRandomState(std::uint64_t state)
{
  State = state;
}

void ResetProgramRandom()
{
  State = ProgramRandomStartState;
}
