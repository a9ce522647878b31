// What the detail view draws in each of its pixel columns: the lowest and
// the highest sample value there, over all channels. Column C of a view that
// starts at sample From and shows SamplesPerColumn samples a column covers
// the samples [From + C x SamplesPerColumn, From + (C + 1) x SamplesPerColumn);
// where a column is narrower than a sample, it shows the sample it lies in.
// Standard C++, so it is tested without a window.
#pragma once

#include "audiolevels.h"

#include <cstdint>
#include <vector>

struct TColumnSpan {
  float Low = 0.0f;   // -1..1 of full scale
  float High = 0.0f;  // Low <= High
  bool Known = false;
  bool operator==(const TColumnSpan&) const = default;
};

// Samples decoded for the view: Channels interleaved, from sample From on.
struct TDecodedStretch {
  int64_t From = 0;
  int Channels = 0;
  std::vector<float> Samples;

  int64_t Count() const { return Channels > 0 ? static_cast<int64_t>(Samples.size()) / Channels : 0; }
  // Whether the stretch holds every sample of [First, End), or lies where
  // the audio ends (At or past SampleCount nothing plays).
  bool Covers(int64_t First, int64_t End, int64_t SampleCount) const;
};

// From decoded samples: exact. Columns outside the stretch are not known.
std::vector<TColumnSpan> SampleColumns(const TDecodedStretch& Stretch, double From, double SamplesPerColumn,
                                       int Columns);

// From the level envelope: each column from the peak of the bins it
// touches, as high as it is deep. Columns the envelope has not reached are
// not known; past the end of a finished envelope (Finished) nothing plays.
std::vector<TColumnSpan> EnvelopeColumns(const TLevelEnvelope& Levels, bool Finished, double From,
                                         double SamplesPerColumn, int Columns);

// Where First is known, First; elsewhere Then.
void FillUnknown(std::vector<TColumnSpan>& First, const std::vector<TColumnSpan>& Then);
