// The timeline's overview: the level envelope of the open file laid out over
// the strip's pixel columns, the same way the strip lays out time (see
// TimelineMapping.h): column x holds the time from x / W x D up to
// (x + 1) / W x D, D the file's playing time in whole seconds. Standard C++
// only, so it is tested without a window.
#pragma once

#include "audiolevels.h"

#include <cstdint>
#include <vector>

// A column's value where nothing is known of it yet.
inline constexpr float UnknownColumn = -1.0f;

// The largest peak of each column, from the bins that overlap it.
// UnknownColumn for a column that the envelope does not reach in full yet;
// once the whole file is decoded (Finished), every column is known.
std::vector<float> ColumnPeaks(const TLevelEnvelope& Levels, int32_t Duration, int Width, bool Finished);

// Where both are known, First; elsewhere Then.
std::vector<float> KnownFirst(const std::vector<float>& First, const std::vector<float>& Then);

// A run of columns [First, End).
struct TColumnRun {
  int First = 0;
  int End = 0;
  bool operator==(const TColumnRun&) const = default;
};

// The columns that the silences touch, each silence from the column of its
// first sample to the column of its last; runs that meet are joined.
std::vector<TColumnRun> SilentColumns(const std::vector<TSilence>& Silences, int32_t SampleRate, int32_t Duration,
                                      int Width);

// Half the height, in pixels, of a column with this peak in a strip whose
// middle lies HalfHeight pixels from its edges: loudness in decibels, full
// scale reaching the edges, -60 dBFS and below nothing.
int ColumnHalfHeight(float Peak, int HalfHeight);
