/*
 * Tallies each granule's gain as found, then writes back the planned value where it differs.
 * Measuring alone uses the same tally without the write. A running frame number ties granules to
 * their place in the plan.
 */
#include "framegain.h"

#include <algorithm>

#include "framecrc.h"
#include "globalgain.h"

namespace trimbrook {

namespace {

void AddGain(int32_t Gain, TGainRange& Range)
{
  ++Range.Granules;
  if (Gain == 0) {
    ++Range.SilentGranules;
    return;
  }
  // True at the first granule that is not silent: gains 0, 0, 180 give 3 - 2 = 1, so 180 becomes
  // both ends.
  const bool First = Range.Granules - Range.SilentGranules == 1;
  Range.MinGain = First ? Gain : std::min(Range.MinGain, Gain);
  Range.MaxGain = First ? Gain : std::max(Range.MaxGain, Gain);
}

}  // namespace

void AddToGainRange(std::span<const uint8_t> Frame, const TFrameHeader& Header, TGainRange& Range)
{
  if (!SideInfoReadable(Frame, Header)) {
    ++Range.UnreadableFrames;
    return;
  }
  for (int32_t Field = 0; Field < GainFieldCount(Header); ++Field)
    AddGain(GlobalGainOf(Frame, Header, Field), Range);
}

int32_t TFrameGain::Changed(int32_t Gain, int32_t Steps)
{
  if (Gain == 0 || Steps == 0)
    return Gain;
  const int32_t Wanted = Gain + Steps;
  if (Wanted > 0 && Wanted <= MaxGlobalGain)
    return Wanted;
  ++FReport.ClampedGranules;
  return std::clamp(Wanted, 0, MaxGlobalGain);
}

void TFrameGain::Apply(std::span<uint8_t> Frame, const TFrameHeader& Header)
{
  // The number advances before the readability check, so an unreadable frame does not shift the
  // plan for those after it.
  const int64_t FirstGranule = FFrame++ * GranulesPerFrame(Header);
  if (!SideInfoReadable(Frame, Header)) {
    ++FReport.Before.UnreadableFrames;
    return;
  }
  bool Touched = false;
  for (int32_t Field = 0; Field < GainFieldCount(Header); ++Field) {
    const int32_t Gain = GlobalGainOf(Frame, Header, Field);
    AddGain(Gain, FReport.Before);
    const int32_t New = Changed(Gain, FPlan.StepsOf(FirstGranule + GranuleOfField(Header, Field)));
    if (New != Gain) {
      SetGlobalGain(Frame, Header, Field, New);
      Touched = true;
    }
  }
  // Done once after all fields, since the CRC covers them together; an unchanged frame keeps its
  // stored CRC.
  if (Touched && Header.HasCrc)
    RenewFrameCrc(Frame, Header);
}

}  // namespace trimbrook
