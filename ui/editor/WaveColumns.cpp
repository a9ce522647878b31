/*
 * Turns audio into one low-to-high span per screen column, for drawing a waveform. Spans come
 * either from decoded samples, which are exact, or from a coarser envelope of peaks per bin. Both
 * routes map columns to samples the same way, so their results line up and one can fill the
 * columns the other left unknown.
 */
#include "WaveColumns.h"

#include <algorithm>
#include <cmath>

namespace {

// The samples [First, End) that column C covers: at least the one it lies in.
std::pair<int64_t, int64_t> ColumnSamples(double From, double SamplesPerColumn, int C)
{
  const double Left = From + C * SamplesPerColumn;
  // Rounds down even before the audio starts, where a cast alone would turn -0.5 into 0.
  const auto First = static_cast<int64_t>(std::floor(Left));
  const auto End = static_cast<int64_t>(std::ceil(Left + SamplesPerColumn));
  return {First, std::max(End, First + 1)};
}

}  // namespace

// Clips the range to the file first, so a range wholly outside it counts as covered.
bool TDecodedStretch::Covers(int64_t First, int64_t End, int64_t SampleCount) const
{
  First = std::max<int64_t>(First, 0);
  End = std::min(End, SampleCount);
  return First >= End || (First >= From && End <= From + Count());
}

std::vector<TColumnSpan> SampleColumns(const TDecodedStretch& Stretch, double From, double SamplesPerColumn,
                                       int Columns)
{
  std::vector<TColumnSpan> Spans(static_cast<size_t>(std::max(Columns, 0)));
  const int64_t StretchEnd = Stretch.From + Stretch.Count();
  for (int C = 0; C < Columns; ++C) {
    const auto [First, End] = ColumnSamples(From, SamplesPerColumn, C);
    // A column only partly inside the stretch is skipped too, since its extremes could lie in the
    // missing part.
    if (First < Stretch.From || End > StretchEnd)
      continue;
    // Samples are interleaved, so the span takes in all channels.
    const auto Begin = Stretch.Samples.begin() + (First - Stretch.From) * Stretch.Channels;
    const auto Stop = Stretch.Samples.begin() + (End - Stretch.From) * Stretch.Channels;
    const auto [Low, High] = std::minmax_element(Begin, Stop);
    Spans[static_cast<size_t>(C)] = {*Low, *High, true};
  }
  return Spans;
}

std::vector<TColumnSpan> EnvelopeColumns(const TLevelEnvelope& Levels, bool Finished, double From,
                                         double SamplesPerColumn, int Columns)
{
  std::vector<TColumnSpan> Spans(static_cast<size_t>(std::max(Columns, 0)));
  if (Levels.SamplesPerBin <= 0 || Levels.Peak.empty())
    return Spans;
  const auto Bins = static_cast<int64_t>(Levels.Peak.size());
  for (int C = 0; C < Columns; ++C) {
    const auto [First, End] = ColumnSamples(From, SamplesPerColumn, C);
    if (End <= 0)
      continue;  // before the audio
    if (!Finished && End > Levels.SampleCount)
      break;  // not decoded yet
    const int64_t FirstBin = std::max<int64_t>(First, 0) / Levels.SamplesPerBin;
    if (FirstBin >= Bins) {
      Spans[static_cast<size_t>(C)] = {0.0f, 0.0f, true};  // past the audio: nothing plays there
      continue;
    }
    // Rounds up to include a partly touched bin: with 512 samples per bin, samples 1000 to 1100
    // read bins 1 and 2. The check above keeps FirstBin + 1 within Bins, as the clamp requires.
    const int64_t EndBin = std::clamp((End + Levels.SamplesPerBin - 1) / Levels.SamplesPerBin, FirstBin + 1, Bins);
    const float Peak = *std::max_element(Levels.Peak.begin() + FirstBin, Levels.Peak.begin() + EndBin);
    Spans[static_cast<size_t>(C)] = {-Peak, Peak, true};
  }
  return Spans;
}

// Known spans in First win; columns beyond the shorter list stay untouched.
void FillUnknown(std::vector<TColumnSpan>& First, const std::vector<TColumnSpan>& Then)
{
  for (size_t C = 0; C < First.size() && C < Then.size(); ++C)
    if (!First[C].Known)
      First[C] = Then[C];
}
