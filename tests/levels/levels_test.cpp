// DecodeLevels, FindSilences and SketchLevels on the tone bursts of
// make-bursts.sh, whose every stretch's level is known.
#include "audiolevels.h"
#include "testtools.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <sys/stat.h>

namespace {

constexpr int32_t Rate = 44100;
constexpr int64_t Bin = Rate / 100;  // 10 ms
const std::string Bursts = TRIMBROOK_BURSTS_DIR;

// What each stretch of the fixture holds, in seconds.
enum class TLevel { Loud, Quiet, Silent };
struct TStretch {
  double From;
  double To;
  TLevel Level;
};
const TStretch Stretches[] = {
    {0, 10, TLevel::Loud},  {10, 15, TLevel::Silent},   {15, 25, TLevel::Quiet},  {25, 27, TLevel::Silent},
    {27, 30, TLevel::Loud}, {30, 30.5, TLevel::Silent}, {30.5, 40, TLevel::Loud},
};

// How a peak reads: loud is near 0.5 (-6 dBFS), quiet near 0.0316 (-30 dBFS),
// silent below -50 dBFS.
TLevel LevelOf(float Peak)
{
  if (Peak > 0.3f)
    return TLevel::Loud;
  if (Peak > 0.01f)
    return TLevel::Quiet;
  return TLevel::Silent;
}

// The level the fixture has at Seconds, or none within Margin of a change
// (where the encoder smears the edge over a few milliseconds).
std::optional<TLevel> KnownLevelAt(double Seconds, double Margin)
{
  for (const TStretch& Stretch : Stretches)
    if (Seconds >= Stretch.From + Margin && Seconds < Stretch.To - Margin)
      return Stretch.Level;
  return std::nullopt;
}

std::string ErrorOf(const std::function<void()>& Call)
{
  try {
    Call();
  } catch (const std::exception& Error) {
    return Error.what();
  }
  return {};
}

class LevelsTest : public testing::TestWithParam<const char*> {
protected:
  std::string File() const { return Bursts + "/" + GetParam(); }
};

}  // namespace

TEST_P(LevelsTest, EveryBinShowsTheLevelOfItsStretch)
{
  const TLevelEnvelope Levels = DecodeLevels(File(), Bin);
  EXPECT_EQ(Levels.SampleRate, Rate);
  EXPECT_EQ(Levels.SamplesPerBin, Bin);
  // Gapless: exactly the 40 s that were encoded, neither delay nor padding.
  EXPECT_EQ(Levels.SampleCount, 40 * Rate);
  ASSERT_EQ(Levels.Peak.size(), size_t(4000));
  for (size_t I = 0; I < Levels.Peak.size(); ++I) {
    const double Middle = (I + 0.5) / 100.0;
    if (const auto Known = KnownLevelAt(Middle, 0.03)) {
      ASSERT_EQ(LevelOf(Levels.Peak[I]), *Known) << "bin " << I << " at " << Middle << " s: " << Levels.Peak[I];
    }
  }
  EXPECT_NEAR(Levels.Peak[500], 0.5f, 0.05f);
  EXPECT_NEAR(Levels.Peak[2000], 0.0316f, 0.005f);
}

TEST_P(LevelsTest, SilencesOfASecondOrMoreAreFoundToTheBin)
{
  const TLevelEnvelope Levels = DecodeLevels(File(), Bin);
  const std::vector<TSilence> Silences = FindSilences(Levels, -50.0, 1.0);
  // The half second at 30 s is too short; the quiet tone at -30 dBFS is no silence.
  ASSERT_EQ(Silences.size(), size_t(2));
  const double Expected[][2] = {{10, 15}, {25, 27}};
  for (size_t I = 0; I < 2; ++I) {
    EXPECT_NEAR(double(Silences[I].Start) / Rate, Expected[I][0], 0.02) << I;
    EXPECT_NEAR(double(Silences[I].End) / Rate, Expected[I][1], 0.02) << I;
    EXPECT_EQ(Silences[I].Start % Bin, 0);
  }
  // A lower threshold makes the quiet tone silent too, and joins it to both gaps.
  const std::vector<TSilence> Wide = FindSilences(Levels, -20.0, 1.0);
  ASSERT_EQ(Wide.size(), size_t(1));
  EXPECT_NEAR(double(Wide[0].Start) / Rate, 10, 0.02);
  EXPECT_NEAR(double(Wide[0].End) / Rate, 27, 0.02);
}

TEST_P(LevelsTest, TheSketchAgreesWithTheFullDecoding)
{
  const TLevelEnvelope Sketch = SketchLevels(File(), 400);
  EXPECT_EQ(Sketch.SampleRate, Rate);
  ASSERT_EQ(Sketch.Peak.size(), size_t(400));
  EXPECT_NEAR(double(Sketch.SampleCount), 40.0 * Rate, Rate * 0.05);
  // Each sketched bin (0.1 s) tells the level of its stretch, except near a
  // change, where a VBR file's fuzzy places may lie a little off.
  int Checked = 0;
  for (size_t I = 0; I < Sketch.Peak.size(); ++I) {
    const double Middle = (I + 0.5) * Sketch.SamplesPerBin / Rate;
    if (const auto Known = KnownLevelAt(Middle, 0.3)) {
      EXPECT_EQ(LevelOf(Sketch.Peak[I]), *Known) << "bin " << I << " at " << Middle << " s: " << Sketch.Peak[I];
      ++Checked;
    }
  }
  EXPECT_GT(Checked, 300);
}

INSTANTIATE_TEST_SUITE_P(Bursts, LevelsTest, testing::Values("bursts_cbr.mp3", "bursts_vbr.mp3"));

TEST(DecodeLevels, ReportsProgressAndStopsWhenCancelled)
{
  const std::string File = Bursts + "/bursts_cbr.mp3";
  // Progress always hears of the finished envelope last.
  std::vector<int64_t> Heard;
  const TLevelEnvelope Whole =
      DecodeLevels(File, Bin, nullptr, [&](const TLevelEnvelope& SoFar) { Heard.push_back(SoFar.SampleCount); });
  ASSERT_FALSE(Heard.empty());
  EXPECT_EQ(Heard.back(), Whole.SampleCount);
  EXPECT_TRUE(std::is_sorted(Heard.begin(), Heard.end()));

  // Cancelled before it starts: nothing decoded, no error.
  std::atomic<bool> Cancel = true;
  EXPECT_EQ(DecodeLevels(File, Bin, &Cancel).SampleCount, 0);
  EXPECT_EQ(SketchLevels(File, 400, &Cancel).Peak, std::vector<float>(400, 0.0f));
}

// A copy of the fixture with Length bytes from Offset on overwritten, as a
// bad sector or a broken download leaves it: zeros, 0xFF (whose runs look
// like syncs) or noise (false frame headers among it).
enum class TFill { Zeros, Ones, Noise };

std::string DamagedCopy(const std::string& Source, const std::string& Target, TFill Fill, size_t Offset, size_t Length)
{
  std::ifstream In(Source, std::ios::binary);
  std::vector<char> Bytes{std::istreambuf_iterator<char>(In), {}};
  std::mt19937 Noise(7);
  for (size_t I = Offset; I < Offset + Length; ++I)
    Bytes[I] = static_cast<char>(Fill == TFill::Zeros ? 0 : Fill == TFill::Ones ? 0xFF : Noise());
  std::ofstream(Target, std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  return Target;
}

// Damage 1.25 s (CBR) or about 4.5 s (VBR) into the first loud stretch: the
// decoding goes on behind it, says where it was, and the silences behind it
// are found. A CBR file keeps its time, as the damaged frames' bytes tell
// it; a VBR file loses the time of the frames lost, which nothing tells.
TEST(DecodeLevels, GoesOnPastDamage)
{
  const TTempDir Folder;
  const struct {
    const char* File;
    TFill Fill;
  } Cases[] = {
      {"bursts_cbr.mp3", TFill::Zeros}, {"bursts_cbr.mp3", TFill::Ones}, {"bursts_cbr.mp3", TFill::Noise},
      {"bursts_vbr.mp3", TFill::Zeros}, {"bursts_vbr.mp3", TFill::Ones}, {"bursts_vbr.mp3", TFill::Noise},
  };
  constexpr size_t Offset = 20000, Length = 2000;
  for (const auto& Case : Cases) {
    const bool Cbr = std::string(Case.File) == "bursts_cbr.mp3";
    SCOPED_TRACE(std::string(Case.File) + " fill " + std::to_string(static_cast<int>(Case.Fill)));
    const std::string File = DamagedCopy(Bursts + "/" + Case.File, Folder / "damaged.mp3", Case.Fill, Offset, Length);
    const TLevelEnvelope Levels = DecodeLevels(File, Bin);
    ASSERT_EQ(Levels.Damage.size(), size_t(1));
    const TDamage Damage = Levels.Damage[0];
    EXPECT_GT(Damage.Start, 0);
    EXPECT_LT(Damage.Start, 10 * Rate);
    // 2000 bytes at 128 kbit/s are 0.125 s, give or take the frames they
    // touch in part and one a false sync may cost.
    if (Cbr)
      EXPECT_NEAR(double(Damage.End - Damage.Start) / Rate, 0.125 + 0.013, 0.04);
    else
      EXPECT_EQ(Damage.End, Damage.Start);

    const std::vector<TSilence> Silences = FindSilences(Levels, -50.0, 1.0);
    ASSERT_EQ(Silences.size(), size_t(2));
    const double Expected[][2] = {{10, 15}, {25, 27}};
    // What a VBR file's silences lose at most: the damaged bytes and the
    // longest false frame reaching past them, at the lowest bitrate.
    const double Lost = Cbr ? 0.0 : (Length + 1441) * 8 / 32000.0;
    for (size_t I = 0; I < 2; ++I) {
      EXPECT_NEAR(double(Silences[I].Start) / Rate, Expected[I][0] - Lost / 2, 0.02 + Lost / 2) << I;
      EXPECT_NEAR(double(Silences[I].End - Silences[I].Start) / Rate, Expected[I][1] - Expected[I][0], 0.02) << I;
    }
  }
}

TEST(DecodeLevels, RefusesWhatItCannotDecode)
{
  const TTempDir Folder;
  const std::string Text = Folder / "notes.mp3";
  std::ofstream(Text) << std::string(5000, 'x');
  const std::string Fifo = Folder / "fifo.mp3";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  const std::string Missing = Folder / "missing.mp3";

  const struct {
    std::string File;
    std::string Message;
  } Cases[] = {
      {Missing, "Cannot open file \"" + Missing + "\". No such file or directory"},
      {Fifo, "Cannot open file \"" + Fifo + "\". It is not a regular file"},
      {Text, "Cannot decode file \"" + Text + "\": it holds no MPEG audio"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(ErrorOf([&] { DecodeLevels(Case.File, Bin); }), Case.Message) << Case.File;
  // The sketch refuses the same files; it finds no length to spread over in text.
  EXPECT_NE(ErrorOf([&] { SketchLevels(Missing, 400); }), "");
  EXPECT_NE(ErrorOf([&] { SketchLevels(Fifo, 400); }), "");
  EXPECT_EQ(SketchLevels(Text, 400).Peak.size(), size_t(0));
  EXPECT_NE(ErrorOf([&] { DecodeLevels(Text, 0); }), "");
}
