// How many steps each granule of a piece gets: the piece's gain, less a
// fade's at its ends. A fade works granule by granule (576 samples), in
// whole steps of 1.5 dB, from 0 down to FadeSteps (60 dB) or back up.
//
// Granules are counted over the source's audio frames from 0 (frame n holds
// granules n x G to n x G + G - 1, G being 2 in MPEG-1, 1 in MPEG-2 and 2.5),
// and granule g's samples are slot g of the untrimmed decode, samples
// [576 g, 576 g + 576): decoders lay each granule's transform over its own
// slot and the one behind it, so a slot plays at the gain of its own granule
// and the one before it. Hence:
// - a fade-in keeps the granule of the piece's first sample and the one
//   before it (and any before those) FadeSteps down, and rises by equal
//   parts of FadeSteps per granule to 0 at the granule that holds the
//   first sample behind the fade;
// - a fade-out leaves the granule that holds the fade's first sample as it
//   is, and falls by equal parts to FadeSteps at the granule before the one
//   that holds the piece's last sample, which stays there too.
// A fade longer than 40 granules (0.52 s at 44.1 kHz) thus changes by one
// step or none at each granule boundary; a shorter one by more, and one
// shorter than a granule or two takes a granule more than it was given.
#pragma once

#include <cstdint>

namespace trimbrook {

// 40 steps: 60 dB down, where a fade begins or ends.
constexpr int32_t FadeSteps = 40;
constexpr int64_t GranuleSamples = 576;

class TGainPlan {
public:
  TGainPlan() = default;
  // Steps for every granule; a fade-in over the piece's first FadeIn
  // samples, a fade-out over its last FadeOut ones (0: none). Start and End
  // are the piece's samples [Start, End) in the source's gapless numbering,
  // Lead the untrimmed samples in front of sample 0 (TStreamLayout::Lead).
  TGainPlan(int32_t Steps, int64_t Start, int64_t End, int64_t Lead, int64_t FadeIn, int64_t FadeOut);
  // Steps for every granule alike.
  explicit TGainPlan(int32_t Steps) : FSteps(Steps) {}

  int32_t StepsOf(int64_t Granule) const;
  // Whether every granule gets the same steps.
  bool Uniform() const { return !FFadeIn && !FFadeOut; }
  int32_t Steps() const { return FSteps; }

private:
  // A fade's ramp: FadeSteps down at Deep, 0 at Level, whole steps between.
  struct TRamp {
    int64_t Deep = 0, Level = 0;
    bool Rising = false;  // Deep before Level: a fade-in
    int32_t DownAt(int64_t Granule) const;
  };

  int32_t FSteps = 0;
  bool FFadeIn = false, FFadeOut = false;
  TRamp FIn, FOut;
};

}  // namespace trimbrook
