#include "gainplan.h"

#include <algorithm>

namespace trimbrook {

namespace {

int64_t GranuleOfSample(int64_t Untrimmed)
{
  return std::max<int64_t>(0, Untrimmed) / GranuleSamples;
}

}  // namespace

TGainPlan::TGainPlan(int32_t Steps, int64_t Start, int64_t End, int64_t Lead, int64_t FadeIn, int64_t FadeOut)
    : FSteps(Steps), FFadeIn(FadeIn > 0 && End > Start), FFadeOut(FadeOut > 0 && End > Start)
{
  const int64_t Length = End - Start;
  if (FFadeIn) {
    FIn.Deep = GranuleOfSample(Start + Lead);
    // However short the fade, the first sample's slot is down and the one behind it up.
    FIn.Level = std::max(FIn.Deep + 1, GranuleOfSample(Start + std::min(FadeIn, Length) + Lead));
    FIn.Rising = true;
  }
  if (FFadeOut) {
    FOut.Deep = GranuleOfSample(End - 1 + Lead) - 1;
    FOut.Level = std::min(FOut.Deep - 1, GranuleOfSample(End - std::min(FadeOut, Length) + Lead));
  }
}

int32_t TGainPlan::TRamp::DownAt(int64_t Granule) const
{
  // Granules from the level end towards the deep end, and how many there are.
  const int64_t Along = Rising ? Level - Granule : Granule - Level;
  const int64_t Span = Rising ? Level - Deep : Deep - Level;
  if (Along <= 0)
    return 0;
  if (Along >= Span)
    return FadeSteps;
  return static_cast<int32_t>((Along * FadeSteps + Span - 1) / Span);
}

int32_t TGainPlan::StepsOf(int64_t Granule) const
{
  const int32_t Down = std::max(FFadeIn ? FIn.DownAt(Granule) : 0, FFadeOut ? FOut.DownAt(Granule) : 0);
  return FSteps - Down;
}

}  // namespace trimbrook
