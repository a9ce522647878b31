// Loudness by EBU R128 of what libmpg123 decodes, against ffmpeg's ebur128
// filter on the same files, and the steps that normalising chooses.
#include "loudness.h"

#include <cmath>
#include <gtest/gtest.h>

#include "testtools.h"

namespace {

// Stereo, mono, MPEG-2, noise: the same loudness and peak as ffmpeg measures;
// measured in two halves, the halves together are the whole.
TEST(Loudness, MeasuresAsFfmpegDoes)
{
  for (const char* Name : {"pink_m20.mp3", "cbr_info_44k.mp3", "vbr_mono_44k.mp3", "mpeg2_24k_cbr.mp3"}) {
    SCOPED_TRACE(Name);
    const std::string File = Fixture(Name);
    const auto Whole = MeasureStretches(File, {TSampleStretch{}});
    const TLoudness Ours = Whole[0].Result();
    const TFfmpegLoudness Theirs = FfmpegLoudness(File);
    EXPECT_NEAR(Ours.Lufs, Theirs.Lufs, 0.1);
    EXPECT_NEAR(Ours.PeakDbfs(), Theirs.PeakDbfs, 0.1);

    const auto Halves = MeasureStretches(File, {{0, 44100 * 5}, {44100 * 5, TSampleStretch::ToEnd}});
    ASSERT_EQ(Halves.size(), 2u);
    const TLoudness Together = TLoudnessMeter::Together(Halves);
    EXPECT_NEAR(Together.Lufs, Ours.Lufs, 0.05);
    EXPECT_DOUBLE_EQ(Together.Peak, std::max(Halves[0].Result().Peak, Halves[1].Result().Peak));
    EXPECT_DOUBLE_EQ(Together.Peak, Ours.Peak);
  }
}

TEST(Loudness, NormalizingTakesWholeStepsBelowFullScale)
{
  const struct {
    double Lufs, PeakDbfs, Target;
    bool AllowClipping;
    int32_t Steps;
    bool HeldBack;
  } Cases[] = {
      {-30, -20, -18, false, 8, false},  // 12 dB up: 7.97 steps
      {-10, -1, -18, false, -5, false},  // 8 dB down: 5.3 steps
      {-20, -4, -10, false, 2, true},    // 10 dB would be 7 steps; 2 keep the peak at -1 dBFS
      {-20, -4, -10, true, 7, false},    // allowed: the peak goes to +6.5 dBFS
      {-18.2, -10, -18, false, 0, false},
  };
  for (const auto& Case : Cases) {
    const TLoudness Loudness{Case.Lufs, std::pow(10.0, Case.PeakDbfs / 20)};
    const TNormalizing Chosen = NormalizingSteps(Loudness, Case.Target, Case.AllowClipping);
    EXPECT_EQ(Chosen.Steps, Case.Steps) << Case.Lufs << " to " << Case.Target;
    EXPECT_EQ(Chosen.HeldBack, Case.HeldBack) << Case.Lufs << " to " << Case.Target;
    EXPECT_NEAR(Chosen.PeakDbfs, Case.PeakDbfs + Case.Steps * 1.50515, 1e-3);
  }
  // Silence stays as it is.
  EXPECT_EQ(NormalizingSteps(TLoudness{}, -18, false).Steps, 0);
}

}  // namespace
