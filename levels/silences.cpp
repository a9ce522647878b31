// FindSilences: runs of quiet bins in an envelope.
#include "audiolevels.h"

#include <algorithm>
#include <cmath>

namespace {

// Which bins hold damage, a damage of no length included.
std::vector<bool> DamagedBins(const TLevelEnvelope& Levels)
{
  std::vector<bool> Damaged(Levels.Peak.size(), false);
  for (const TDamage& Damage : Levels.Damage) {
    const int64_t First = Damage.Start / Levels.SamplesPerBin;
    // End is exclusive: with 100 samples a bin, damage [250, 300) marks bin 2 alone, while an
    // empty one at 300 still marks bin 3.
    const int64_t Last = std::max(Damage.Start, Damage.End - 1) / Levels.SamplesPerBin;
    for (int64_t Bin = First; Bin <= Last && Bin < static_cast<int64_t>(Damaged.size()); ++Bin)
      Damaged[static_cast<size_t>(Bin)] = true;
  }
  return Damaged;
}

}  // namespace

std::vector<TSilence> FindSilences(const TLevelEnvelope& Levels, double ThresholdDbfs, double MinSeconds)
{
  std::vector<TSilence> Silences;
  if (Levels.SampleRate <= 0 || Levels.SamplesPerBin <= 0)
    return Silences;
  // Peaks are linear, so the threshold is converted once: -60 dBFS becomes 0.001.
  const double Threshold = std::pow(10.0, ThresholdDbfs / 20.0);
  const int64_t MinSamples = static_cast<int64_t>(std::ceil(MinSeconds * Levels.SampleRate));
  // EndBin is the bin behind the run. The last bin may be only partly filled, so End stops at
  // SampleCount; End > Start keeps out empty runs when MinSeconds is 0.
  auto Close = [&](size_t FirstBin, size_t EndBin) {
    const int64_t Start = static_cast<int64_t>(FirstBin) * Levels.SamplesPerBin;
    const int64_t End = std::min(static_cast<int64_t>(EndBin) * Levels.SamplesPerBin, Levels.SampleCount);
    if (End - Start >= MinSamples && End > Start)
      Silences.push_back({Start, End});
  };
  const std::vector<bool> Damaged = DamagedBins(Levels);
  size_t RunStart = 0;
  bool InRun = false;
  for (size_t Bin = 0; Bin < Levels.Peak.size(); ++Bin) {
    // A damaged bin ends a run, however quiet it is, so no silence spans damage.
    const bool Quiet = Levels.Peak[Bin] < Threshold && !Damaged[Bin];
    if (Quiet && !InRun)
      RunStart = Bin;
    else if (!Quiet && InRun)
      Close(RunStart, Bin);
    InRun = Quiet;
  }
  // A run that reaches the last bin meets no louder one to close it.
  if (InRun)
    Close(RunStart, Levels.Peak.size());
  return Silences;
}
