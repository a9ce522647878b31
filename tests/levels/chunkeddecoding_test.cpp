// DecodeLevels on many threads gives the envelope that one decoder from
// start to end gives, to the last bit: on CBR, VBR, MPEG-2 and 2.5, with
// damage and cut short, wherever the chunks begin.
#include "audiolevels.h"
#include "testtools.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int64_t Bin = 441;  // 10 ms at 44.1 kHz; a bin in samples at the other rates
const std::string Bursts = TRIMBROOK_BURSTS_DIR;

// The whole file on the calling thread: the envelope every way of sharing
// out the work must give.
TLevelEnvelope Whole(const std::string& File)
{
  return DecodeLevels(File, Bin, TDecodeOptions{1});
}

TLevelEnvelope InChunks(const std::string& File, int64_t FramesPerChunk, TDecodeReport& Report, int Threads = 3)
{
  return DecodeLevels(File, Bin, TDecodeOptions{Threads, FramesPerChunk, &Report});
}

// Equal to the bit, with where they first differ.
testing::AssertionResult Same(const TLevelEnvelope& Expected, const TLevelEnvelope& Actual)
{
  if (Actual.SampleRate != Expected.SampleRate || Actual.SamplesPerBin != Expected.SamplesPerBin ||
      Actual.SampleCount != Expected.SampleCount || Actual.Peak.size() != Expected.Peak.size())
    return testing::AssertionFailure() << "rate " << Actual.SampleRate << " (" << Expected.SampleRate << "), samples "
                                       << Actual.SampleCount << " (" << Expected.SampleCount << "), bins "
                                       << Actual.Peak.size() << " (" << Expected.Peak.size() << ")";
  for (size_t I = 0; I < Expected.Peak.size(); ++I)
    if (std::memcmp(&Actual.Peak[I], &Expected.Peak[I], sizeof(float)) != 0)
      return testing::AssertionFailure() << "bin " << I << ": " << Actual.Peak[I] << " (" << Expected.Peak[I] << ")";
  if (Actual.Damage.size() != Expected.Damage.size())
    return testing::AssertionFailure() << Actual.Damage.size() << " damaged stretches (" << Expected.Damage.size()
                                       << ")";
  for (size_t I = 0; I < Expected.Damage.size(); ++I)
    if (Actual.Damage[I].Start != Expected.Damage[I].Start || Actual.Damage[I].End != Expected.Damage[I].End)
      return testing::AssertionFailure() << "damage " << I << " at " << Actual.Damage[I].Start << "-"
                                         << Actual.Damage[I].End << " (" << Expected.Damage[I].Start << "-"
                                         << Expected.Damage[I].End << ")";
  return testing::AssertionSuccess();
}

// A copy of Source with Length bytes from Fraction of the file on overwritten
// by Fill: zeros, or noise (which holds false frame headers).
std::string Damaged(const std::string& Source, const std::string& Target, double Fraction, size_t Length, bool Noise)
{
  std::vector<uint8_t> Bytes = ReadAll(Source);
  std::mt19937 Random(11);
  const auto From = static_cast<size_t>(Fraction * static_cast<double>(Bytes.size()));
  for (size_t I = From; I < From + Length; ++I)
    Bytes[I] = Noise ? static_cast<uint8_t>(Random()) : 0;
  WriteAll(Target, Bytes);
  return Target;
}

// A copy of Source that ends at Fraction of its bytes, in the middle of a
// frame (a broken download); its header frame still counts all of them.
std::string CutShort(const std::string& Source, const std::string& Target, double Fraction)
{
  std::vector<uint8_t> Bytes = ReadAll(Source);
  Bytes.resize(static_cast<size_t>(Fraction * static_cast<double>(Bytes.size())));
  WriteAll(Target, Bytes);
  return Target;
}

}  // namespace

// Chunks of 101 and 157 frames put their boundaries at ever other places
// within the bins, the frames and the synthesis filter's ring, dozens of
// times per file. Every chunk's start agrees with the chunk before it, so
// none is decoded twice; behind damage no chunk begins, and the chunk that
// holds it goes on to the end.
TEST(ChunkedDecoding, GivesTheWholeFilesEnvelopeToTheBit)
{
  const TTempDir Folder;
  const struct {
    std::string File;
    const char* What;
    bool Damage;
  } Cases[] = {
      {Bursts + "/bursts_cbr.mp3", "CBR, 128 kbit/s, digital silences", false},
      {Bursts + "/bursts_vbr.mp3", "VBR", false},
      {Fixture("vbr_stereo_44k.mp3"), "VBR -V2 with Xing frame", false},
      {Fixture("cbr_crc_44k.mp3"), "CBR with checksums", false},
      {Fixture("stereo_mono_44k.mp3"), "stereo, mono, stereo", false},
      {Fixture("mpeg2_22k_vbr.mp3"), "MPEG-2 VBR", false},
      {Fixture("mpeg2_low_24k_mono.mp3"), "MPEG-2 8 kbit/s, reservoir over twenty frames", false},
      {Fixture("mpeg25_11k_mono.mp3"), "MPEG-2.5", false},
      {Damaged(Bursts + "/bursts_cbr.mp3", Folder / "zeros.mp3", 0.5, 3000, false), "zeros in the middle", true},
      {Damaged(Bursts + "/bursts_vbr.mp3", Folder / "noise.mp3", 0.6, 700, true), "noise in the middle", true},
      {CutShort(Fixture("vbr_stereo_44k.mp3"), Folder / "short.mp3", 0.7), "cut short", false},
  };
  for (const auto& Case : Cases) {
    const TLevelEnvelope Expected = Whole(Case.File);
    ASSERT_EQ(Expected.Damage.empty(), !Case.Damage) << Case.What;
    for (const int64_t Frames : {101, 157}) {
      SCOPED_TRACE(std::string(Case.What) + ", chunks of " + std::to_string(Frames));
      TDecodeReport Report;
      EXPECT_TRUE(Same(Expected, InChunks(Case.File, Frames, Report)));
      EXPECT_GE(Report.Chunks, 2);
      EXPECT_EQ(Report.Joined, Report.Chunks);
      EXPECT_FALSE(Report.DecodedAgain);
    }
  }
}

// Where a chunk's start cannot be told from the end of the chunk before it
// (here: chunks of 64 frames, 1.7 s, and silences of 5 s, so that the check
// meets no sound within two chunks), the chunk before it is decoded again,
// to the end: still the whole file's envelope.
TEST(ChunkedDecoding, AChunkThatCannotBeCheckedIsDecodedAgain)
{
  const std::string File = Bursts + "/bursts_vbr.mp3";
  TDecodeReport Report;
  EXPECT_TRUE(Same(Whole(File), InChunks(File, 64, Report)));
  EXPECT_TRUE(Report.DecodedAgain);
  EXPECT_LT(Report.Joined, Report.Chunks);
  EXPECT_GE(Report.Joined, 2);
}

// A file of 12 minutes, long enough to be shared out by default and to be
// reported on while it is decoded: 60 copies of a 12-second stream without
// header frame, which join into one clean stream.
class LongFile : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    FFolder = new TTempDir;
    FFile = *FFolder / "twelve-minutes.mp3";
    std::ofstream Out(FFile, std::ios::binary);
    const std::vector<uint8_t> Part = ReadAll(Fixture("cbr_plain_44k.mp3"));
    for (int I = 0; I < 60; ++I)
      Out.write(reinterpret_cast<const char*>(Part.data()), static_cast<std::streamsize>(Part.size()));
    Out.close();
    FWhole = new TLevelEnvelope(Whole(FFile));
  }
  static void TearDownTestSuite()
  {
    delete FWhole;
    delete FFolder;
  }
  static TTempDir* FFolder;
  static std::string FFile;
  static TLevelEnvelope* FWhole;
};
TTempDir* LongFile::FFolder = nullptr;
std::string LongFile::FFile;
TLevelEnvelope* LongFile::FWhole = nullptr;

// Left to itself, DecodeLevels shares out a long file in chunks of its own
// choosing; Progress sees the envelope grow from the start on, each time
// the whole file's envelope so far, and the whole of it last.
TEST_F(LongFile, IsSharedOutAndReportedOnAsItGrows)
{
  std::vector<TLevelEnvelope> Heard;
  TDecodeReport Report;
  const TLevelEnvelope Levels = DecodeLevels(FFile, Bin, TDecodeOptions{2, 0, &Report}, nullptr,
                                             [&](const TLevelEnvelope& SoFar) { Heard.push_back(SoFar); });
  EXPECT_TRUE(Same(*FWhole, Levels));
  EXPECT_GE(Report.Chunks, 4);
  EXPECT_EQ(Report.Joined, Report.Chunks);
  ASSERT_FALSE(Heard.empty());
  EXPECT_TRUE(Same(*FWhole, Heard.back()));
  for (size_t I = 0; I + 1 < Heard.size(); ++I) {
    const TLevelEnvelope& SoFar = Heard[I];
    EXPECT_LE(SoFar.SampleCount, Heard[I + 1].SampleCount);
    ASSERT_FALSE(SoFar.Peak.empty());
    // Every bin but the last, which may still be filling, is final.
    EXPECT_TRUE(std::equal(SoFar.Peak.begin(), SoFar.Peak.end() - 1, FWhole->Peak.begin())) << I;
  }
}

// Cancelled while it works, it stops at once and returns the envelope as
// far as it is known from the start.
TEST_F(LongFile, StopsWhenCancelledWithWhatItHasFromTheStart)
{
  std::atomic<bool> Cancel = false;
  const TLevelEnvelope Levels =
      DecodeLevels(FFile, Bin, TDecodeOptions{2}, &Cancel, [&](const TLevelEnvelope&) { Cancel = true; });
  ASSERT_GT(Levels.SampleCount, 0);
  EXPECT_LT(Levels.SampleCount, FWhole->SampleCount);
  EXPECT_TRUE(std::equal(Levels.Peak.begin(), Levels.Peak.end() - 1, FWhole->Peak.begin()));
}
