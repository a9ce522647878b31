/*
 * Prints the range of global gain, the headroom and any unreadable frames to stdout.
 */
#include "gaininfo.h"

#include <cstdio>

void PrintGainRange(const trimbrook::TGainRange& Range)
{
  // Also true for no granules at all; MinGain and MaxGain then describe nothing and are not
  // printed.
  if (Range.Granules == Range.SilentGranules) {
    std::printf("Global gain:      none to read (%lld granules, all at 0)\n", static_cast<long long>(Range.Granules));
    return;
  }
  std::printf("Global gain:      %d to %d", Range.MinGain, Range.MaxGain);
  if (Range.SilentGranules > 0)
    std::printf(" (%lld granules at 0, silent)", static_cast<long long>(Range.SilentGranules));
  // The leading newline ends the range line, with or without its silent part.
  std::printf("\nGain headroom:    +%d steps up, -%d down before a granule is clamped\n", Range.HeadroomUp(),
              Range.HeadroomDown());
  if (Range.UnreadableFrames > 0)
    std::printf("Unreadable:       %lld frames whose side information does not read\n",
                static_cast<long long>(Range.UnreadableFrames));
}
