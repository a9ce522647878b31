// trimbrook-cut trim: the same stretch cut from many files, each into the
// output folder under its own name; a bad file is reported and skipped.
#include <gtest/gtest.h>

#include <fstream>

#include "decoding.h"
#include "mp3cut.h"
#include "testtools.h"

using trimbrook::TMp3Source;

namespace {

// The bad file stands between two good ones, so the second good output proves that the run went on
// after the failure. The exit code is still 1, and no output is left under the bad file's name.
TEST(Trim, CutsTheSameStretchFromEveryFileAndSkipsABadOne)
{
  TTempDir Dir, Out;
  std::ofstream(Dir / "bad.mp3") << "not audio at all";
  const std::string Cbr = AlbumFixture("album_cbr.mp3"), Vbr = AlbumFixture("album_vbr.mp3");
  const auto Result = RunSplit(Cutter("trim " + Quoted(Cbr) + " " + Quoted(Dir / "bad.mp3") + " " + Quoted(Vbr) +
                                      " --out " + Quoted(Out.Path()) + " --drop-start 1.5 --drop-end 0:02.25"));
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("bad.mp3: "), std::string::npos) << Result.Err;
  EXPECT_NE(Result.Err.find("1 of 3 files failed"), std::string::npos) << Result.Err;
  ASSERT_EQ(Out.Files(), (std::vector<std::string>{"album_cbr.mp3", "album_vbr.mp3"}));
  for (const auto& Source : {Cbr, Vbr}) {
    SCOPED_TRACE(Source);
    const TMp3Source Analysed(Source);
    const auto& Whole = DecodedSource(TDecoder::Ffmpeg, Source);
    // SampleAt counts samples per channel while the decoded audio interleaves two channels, hence
    // the doubling: at 44100 Hz, 1.5 seconds are 66150 samples and 132300 values. The dropped end
    // is measured back from the sample count.
    const int64_t From = Analysed.SampleAt(1.5) * 2, To = (Analysed.SampleCount() - Analysed.SampleAt(2.25)) * 2;
    const std::vector<int16_t> Expected(Whole.begin() + From, Whole.begin() + To);
    EXPECT_EQ(
        Mismatches(Decoded(TDecoder::Ffmpeg, Out / std::filesystem::path(Source).filename().string()), Expected, 0),
        0u);
  }

  // Again into the same folder: every name is taken, nothing is replaced.
  const auto Before = ReadAll(Out / "album_cbr.mp3");
  // This asks for another stretch than the first run, so a file that was replaced after all would
  // differ from Before.
  const auto Again = RunSplit(
      Cutter("trim " + Quoted(Cbr) + " " + Quoted(Vbr) + " --out " + Quoted(Out.Path()) + " --start 3 --end end"));
  EXPECT_EQ(Again.ExitCode, 1);
  EXPECT_NE(Again.Err.find("already exists"), std::string::npos) << Again.Err;
  EXPECT_EQ(ReadAll(Out / "album_cbr.mp3"), Before);
}

TEST(Trim, KeepsTagsOnRequestAndNeverWritesOverItsSource)
{
  TTempDir Dir, Out;
  const std::string Source = Dir / "tags_both.mp3";
  // The source is a copy in a temporary folder, since a later step tries to trim it onto itself
  // and must not put the fixture at risk.
  WriteAll(Source, ReadAll(Fixture("tags_both.mp3")));
  const auto Before = ReadAll(Source);
  const auto Result =
      RunSplit(Cutter("trim " + Quoted(Source) + " --out " + Quoted(Out.Path()) + " --start 2 --end 0:09.5 --tags"));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const auto Trimmed = ReadAll(Out / "tags_both.mp3");
  EXPECT_EQ(CopiedTagsDifference(Out / "tags_both.mp3", Source), "") << "the ID3v2 tag";
  // An ID3v1 tag is the last 128 bytes of a file.
  EXPECT_TRUE(std::equal(Before.end() - 128, Before.end(), Trimmed.end() - 128)) << "the ID3v1 tag";
  // From 2 to 9.5 is 7.5 seconds, at 44100 Hz 330750 samples, written as 75 * 4410 to stay in
  // whole numbers and doubled for two channels.
  EXPECT_EQ(Decoded(TDecoder::Ffmpeg, Out / "tags_both.mp3").size(), size_t{75 * 4410} * 2);

  // The output folder is the source's own, so the output's name is the source's path.
  const auto IntoItself = RunSplit(Cutter("trim " + Quoted(Source) + " --out " + Quoted(Dir.Path()) + " --start 2"));
  EXPECT_EQ(IntoItself.ExitCode, 1);
  EXPECT_NE(IntoItself.Err.find("would replace the file itself"), std::string::npos) << IntoItself.Err;
  EXPECT_EQ(ReadAll(Source), Before);

  const auto Usage =
      RunSplit(Cutter("trim " + Quoted(Source) + " --out " + Quoted(Out.Path()) + " --start 2 --drop-start 3"));
  // Options that contradict each other exit with 2, files that fail with 1.
  EXPECT_EQ(Usage.ExitCode, 2);
  EXPECT_NE(Usage.Err.find("excludes"), std::string::npos) << Usage.Err;
}

}  // namespace
