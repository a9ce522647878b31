// The exact levels the program's windows show of a file: in bins of 10 ms,
// kept in the user's cache folder (levelcache.h), so that the main window's
// overview and the track editor read and keep the same entries, and a file
// opened again in either shows its exact levels at once.
//
//   const TLevelCache Cache = WindowLevelCache();                 // on the window's thread
//   const int64_t Bin = WindowLevelBin(Source.SampleRate());
//   ... Cache.Find(FileName, Bin) / Cache.Levels(FileName, Bin, &Cancel, Progress) on a worker thread
#pragma once

#include "levelcache.h"

#include <cstdint>

// Far finer than a column of an hour's strip, and fine enough to place a
// silence's edges to a column of a short file's.
inline constexpr int32_t WindowLevelBinsPerSecond = 100;

// The samples in one bin of a file at SampleRate (441 at 44.1 kHz).
int64_t WindowLevelBin(int32_t SampleRate);

// The cache under QStandardPaths::CacheLocation, in its folder "levels".
// Asks the application for its name: call it on the window's thread.
TLevelCache WindowLevelCache();
