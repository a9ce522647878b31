// Between pixels of the timeline and whole seconds of the open file, and the
// one way the window turns fractional seconds into whole ones.
//
// Both directions divide first and multiply second, in extended precision.
// A pixel's time is truncated toward zero, a time's pixel is rounded up, so
// hovering and clicking at a line's pixel report that line's time or less.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Whole seconds, truncated toward zero. Values beyond the 32-bit range (a
// hostile file's playing time, a pointer far off the strip) are held at its
// ends instead of overflowing; NaN counts as 0.
inline int32_t WholeSeconds(long double Seconds)
{
  if (std::isnan(Seconds))
    return 0;
  constexpr long double Lowest = std::numeric_limits<int32_t>::min();
  constexpr long double Highest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(Seconds, Lowest, Highest));
}

// The time at pixel X of a timeline Width pixels wide for a file of Duration
// seconds. X is taken as it comes: left of the strip gives 0 or less, right of
// it the duration or more.
inline int32_t TimeAtPixel(int X, int Width, int32_t Duration)
{
  return WholeSeconds(static_cast<long double>(X) / Width * Duration);
}

// The pixel column of time Seconds; Duration must be above 0. The end of the
// file lies at column Width, just right of the last visible one.
inline int PixelOfTime(int32_t Seconds, int32_t Duration, int Width)
{
  const long double Pixel = static_cast<long double>(Seconds) / Duration * Width;
  return static_cast<int>(std::ceil(Pixel));
}
