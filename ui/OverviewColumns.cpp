/*
 * Converts between audio samples and the pixel columns of a strip that spans Duration seconds.
 * ColumnPeaks reduces level bins to one peak per column, KnownFirst lays one such result over
 * another, SilentColumns turns sample ranges into column runs, and ColumnHalfHeight turns a peak
 * into pixels. The functions share no mutable state.
 */
#include "OverviewColumns.h"

#include <algorithm>
#include <cmath>

namespace {

// The quietest level the overview shows at all.
constexpr double FloorDbfs = -60.0;

// The first sample of column X: X / W x D seconds, in samples, rounded down.
int64_t FirstSampleOf(int X, int32_t Duration, int Width, int32_t SampleRate)
{
  return static_cast<int64_t>(std::floor(static_cast<long double>(X) / Width * Duration * SampleRate));
}

// Starts round down and ends up, so partly touched columns count: at 2 seconds per column, a
// silence from 3 s to 5 s gives [1, 3).
int ColumnOfSample(long double Sample, int32_t SampleRate, int32_t Duration, int Width, bool RoundUp)
{
  const long double Column = Sample / SampleRate / Duration * Width;
  const long double Rounded = RoundUp ? std::ceil(Column) : std::floor(Column);
  return static_cast<int>(std::clamp<long double>(Rounded, 0, Width));
}

}  // namespace

std::vector<float> ColumnPeaks(const TLevelEnvelope& Levels, int32_t Duration, int Width, bool Finished)
{
  std::vector<float> Columns(static_cast<size_t>(std::max(Width, 0)), UnknownColumn);
  if (Duration <= 0 || Width <= 0 || Levels.SampleRate <= 0 || Levels.SamplesPerBin <= 0 || Levels.Peak.empty())
    return Columns;
  const int64_t Bins = static_cast<int64_t>(Levels.Peak.size());
  for (int X = 0; X < Width; ++X) {
    const int64_t From = FirstSampleOf(X, Duration, Width, Levels.SampleRate);
    // On a short file a column can span less than one sample; it still gets one.
    const int64_t To = std::max(FirstSampleOf(X + 1, Duration, Width, Levels.SampleRate), From + 1);
    if (!Finished && To > Levels.SampleCount)
      break;  // this column and those right of it are still being decoded
    const int64_t FirstBin = From / Levels.SamplesPerBin;
    // Rounded up to include a partly overlapped bin: with 1000 samples per bin, samples 1500 to
    // 3200 take bins 1 to 3.
    const int64_t EndBin = std::min((To + Levels.SamplesPerBin - 1) / Levels.SamplesPerBin, Bins);
    if (FirstBin >= Bins) {
      Columns[static_cast<size_t>(X)] = 0.0f;  // the strip runs past the audio: nothing plays there
      continue;
    }
    Columns[static_cast<size_t>(X)] =
        *std::max_element(Levels.Peak.begin() + FirstBin, Levels.Peak.begin() + std::max(EndBin, FirstBin + 1));
  }
  return Columns;
}

std::vector<float> KnownFirst(const std::vector<float>& First, const std::vector<float>& Then)
{
  // Columns that Then lacks count as unknown, so an empty Then is allowed.
  std::vector<float> Merged = Then;
  Merged.resize(First.size(), UnknownColumn);
  for (size_t X = 0; X < First.size(); ++X)
    if (First[X] != UnknownColumn)
      Merged[X] = First[X];
  return Merged;
}

std::vector<TColumnRun> SilentColumns(const std::vector<TSilence>& Silences, int32_t SampleRate, int32_t Duration,
                                      int Width)
{
  std::vector<TColumnRun> Runs;
  if (SampleRate <= 0 || Duration <= 0 || Width <= 0)
    return Runs;
  for (const TSilence& Silence : Silences) {
    const TColumnRun Run{ColumnOfSample(Silence.Start, SampleRate, Duration, Width, false),
                         ColumnOfSample(Silence.End, SampleRate, Duration, Width, true)};
    if (Run.End <= Run.First)
      continue;
    // Looking at the last run alone joins everything only if the silences come in order of their
    // start.
    if (!Runs.empty() && Run.First <= Runs.back().End)
      Runs.back().End = std::max(Runs.back().End, Run.End);
    else
      Runs.push_back(Run);
  }
  return Runs;
}

int ColumnHalfHeight(float Peak, int HalfHeight)
{
  // Zero has no logarithm; UnknownColumn, being negative, also ends here and draws nothing.
  if (Peak <= 0.0f)
    return 0;
  const double Dbfs = 20.0 * std::log10(static_cast<double>(Peak));
  // A peak of 0.1 is -20 dBFS, a share of 40 / 60; with HalfHeight 28 that gives 19 pixels.
  const double Share = std::clamp((Dbfs - FloorDbfs) / -FloorDbfs, 0.0, 1.0);
  return static_cast<int>(std::lround(Share * HalfHeight));
}
