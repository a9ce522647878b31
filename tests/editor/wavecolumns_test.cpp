// What the detail view draws in each column: the lowest and the highest
// sample under it, from decoded samples or, coarser, from the levels.
#include <gtest/gtest.h>

#include "WaveColumns.h"

namespace {

// Two channels; sample S holds S/100 on the left and -S/200 on the right.
TDecodedStretch Ramp(int64_t From, int64_t Count)
{
  TDecodedStretch Stretch{From, 2, {}};
  for (int64_t S = From; S < From + Count; ++S) {
    Stretch.Samples.push_back(static_cast<float>(S) / 100);
    Stretch.Samples.push_back(-static_cast<float>(S) / 200);
  }
  return Stretch;
}

}  // namespace

TEST(WaveColumns, SamplesGiveTheLowestAndHighestOfEachColumn)
{
  const TDecodedStretch Stretch = Ramp(10, 20);  // samples 10..29
  // Four samples a column from sample 12 on: 12-15, 16-19, ...; the fifth
  // column would reach past the stretch.
  const auto Spans = SampleColumns(Stretch, 12, 4, 5);
  EXPECT_EQ(Spans[0], (TColumnSpan{-15.0f / 200, 15.0f / 100, true}));
  EXPECT_EQ(Spans[1], (TColumnSpan{-19.0f / 200, 19.0f / 100, true}));
  EXPECT_FALSE(Spans[4].Known);
  // Columns narrower than a sample show the sample they lie in.
  const auto Fine = SampleColumns(Stretch, 20, 0.25, 8);
  for (int C = 0; C < 8; ++C) {
    const float S = static_cast<float>(20 + C / 4);
    EXPECT_EQ(Fine[static_cast<size_t>(C)], (TColumnSpan{-S / 200, S / 100, true})) << C;
  }
  EXPECT_FALSE(SampleColumns(Stretch, 5, 1, 3)[0].Known);  // before the stretch
  EXPECT_TRUE(Stretch.Covers(10, 30, 1000));
  EXPECT_FALSE(Stretch.Covers(9, 30, 1000));
  EXPECT_TRUE(Stretch.Covers(25, 40, 30));  // past the audio nothing is missing
}

TEST(WaveColumns, LevelsGiveEachColumnItsPeakBothWays)
{
  TLevelEnvelope Levels;
  Levels.SampleRate = 44100;
  Levels.SamplesPerBin = 100;
  Levels.Peak = {0.1f, 0.5f, 0.2f, 0.9f};
  Levels.SampleCount = 400;
  // Columns of 150 samples touch bins 0-1, 1-2 and 3; past the audio
  // nothing plays.
  const auto Spans = EnvelopeColumns(Levels, true, 0, 150, 4);
  EXPECT_EQ(Spans[0], (TColumnSpan{-0.5f, 0.5f, true}));
  EXPECT_EQ(Spans[1], (TColumnSpan{-0.5f, 0.5f, true}));
  EXPECT_EQ(Spans[2], (TColumnSpan{-0.9f, 0.9f, true}));
  EXPECT_EQ(Spans[3], (TColumnSpan{0.0f, 0.0f, true}));
  // Still being decoded, the columns beyond what is known are unknown, and
  // are filled from what else is known.
  auto Partial = EnvelopeColumns(Levels, false, 0, 150, 4);
  EXPECT_TRUE(Partial[1].Known);
  EXPECT_FALSE(Partial[2].Known);
  const std::vector<TColumnSpan> Sketch(4, TColumnSpan{-0.3f, 0.3f, true});
  FillUnknown(Partial, Sketch);
  EXPECT_EQ(Partial[0], Spans[0]);
  EXPECT_EQ(Partial[3], Sketch[3]);
}
