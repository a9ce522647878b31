// How loud a file or its pieces are, and the gain that brings them to a
// target: EBU R128 integrated loudness (libebur128) and the sample peak, of
// the samples that libmpg123 decodes gaplessly.
//
//   const auto Meters = MeasureStretches("album.mp3", {{0, 441000}, {441000, TSampleStretch::ToEnd}});
//   const TLoudness First = Meters[0].Result();               // e.g. -21.3 LUFS, peak 0.71
//   const TLoudness Album = TLoudnessMeter::Together(Meters);  // both pieces as one
//   const TNormalizing Gain = NormalizingSteps(Album, -18.0, false);
//
// Sample positions count what a gapless decoder plays, as TMp3Source
// (engine/mp3cut.h) does.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct TLoudness {
  double Lufs = -HUGE_VAL;  // integrated loudness; -inf for silence (all below the -70 LUFS gate)
  double Peak = 0;          // the largest sample, 1 at full scale (decoding may exceed it)
  bool Silent() const { return !std::isfinite(Lufs); }
  double PeakDbfs() const { return Peak > 0 ? 20 * std::log10(Peak) : -HUGE_VAL; }
};

// Samples [Start, End) of a file.
struct TSampleStretch {
  static constexpr int64_t ToEnd = INT64_MAX;
  int64_t Start = 0;
  int64_t End = ToEnd;
};

class TLoudnessMeter {
public:
  TLoudnessMeter(int Channels, int32_t SampleRate);
  ~TLoudnessMeter();
  TLoudnessMeter(TLoudnessMeter&& Other) noexcept;
  TLoudnessMeter& operator=(TLoudnessMeter&& Other) noexcept;

  // Frames interleaved samples of Channels channels at SampleRate; a change
  // of either carries on with what was measured so far.
  void Add(const float* Samples, size_t Frames, int Channels, int32_t SampleRate);
  TLoudness Result() const;
  // The loudness of all their samples as one (an album's), and the largest peak.
  static TLoudness Together(std::span<const TLoudnessMeter> Meters);

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// Told after each decoded frame how many samples are decoded so far; false
// stops the measuring there.
using TMeasureProgress = std::function<bool(int64_t DecodedSamples)>;

// Decodes the file once and measures each stretch of its samples with a
// meter of its own. Throws EDecodeError (mpg123decoder.h) when the file
// cannot be decoded. Stopped by Progress, the meters hold what was
// measured up to there.
std::vector<TLoudnessMeter> MeasureStretches(const std::string& FileName, const std::vector<TSampleStretch>& Stretches,
                                             const TMeasureProgress& Progress = {});

// The whole number of global_gain steps that brings Loudness nearest to
// TargetLufs, and what follows from it.
struct TNormalizing {
  int32_t Steps = 0;
  bool HeldBack = false;  // fewer steps than the target asks for, so the peak stays at or below 0 dBFS
  double PeakDbfs = 0;    // the peak with the steps applied; above 0 the audio clips
  double Lufs = 0;        // the loudness with the steps applied
};
// Without AllowClipping the steps stop where the peak would pass 0 dBFS;
// silence gets none.
TNormalizing NormalizingSteps(const TLoudness& Loudness, double TargetLufs, bool AllowClipping);
