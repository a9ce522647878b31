// Between pixels of the timeline and whole seconds of the open file.
//
// Both directions divide first and multiply second, in extended precision.
// A pixel's time is truncated toward zero, a time's pixel is rounded up, so
// hovering and clicking at a line's pixel report that line's time or less.
#pragma once

#include <cmath>
#include <cstdint>

// The time at pixel X of a timeline Width pixels wide for a file of Duration
// seconds. X is taken as it comes: left of the strip gives 0 or less, right of
// it the duration or more.
inline int32_t TimeAtPixel(int X, int Width, int32_t Duration)
{
  const long double Time = static_cast<long double>(X) / Width * Duration;
  return static_cast<int32_t>(std::trunc(Time));
}

// The pixel column of time Seconds; Duration must be above 0. The end of the
// file lies at column Width, just right of the last visible one.
inline int PixelOfTime(int32_t Seconds, int32_t Duration, int Width)
{
  const long double Pixel = static_cast<long double>(Seconds) / Duration * Width;
  return static_cast<int>(std::ceil(Pixel));
}
