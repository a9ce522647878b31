// trimbrook-cut gain, and the gain options of cut, split and trim: the audio
// as mp3gain makes it, the tags apart; undo; normalising to a loudness,
// alone or as an album; files replaced whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sys/stat.h>

#include "decoding.h"
#include "mp3cut.h"
#include "testtools.h"

using trimbrook::TMp3Source;

namespace {

// Everything from the first frame on: the header frame, the audio frames
// and the tags behind them.
std::vector<uint8_t> FromAudio(const std::string& Path)
{
  const auto Bytes = ReadAll(Path);
  return {Bytes.begin() + TMp3Source(Path).AudioStart(), Bytes.end()};
}

std::string Gain(const std::string& Arguments)
{
  return Cutter("gain " + Arguments);
}

// The gain's audio is mp3gain's, header frame and tags behind the audio
// included; the ID3v2 tag in front is the source's, and records the steps.
TEST(GainCommand, AudioIsMp3gainsAndTheTagRecordsTheSteps)
{
  TTempDir Dir, Out;
  for (const char* Name :
       {"cbr_info_44k.mp3", "tags_both.mp3", "vbr_48k.mp3", "id3v2_picture.mp3", "id3v1_apev2.mp3", "cbr_crc_44k.mp3"})
    for (const int Steps : {2, -3}) {
      SCOPED_TRACE(std::string(Name) + " " + std::to_string(Steps));
      const auto Result = RunSplit(
          Gain(ShellQuoted(Fixture(Name)) + " --steps " + std::to_string(Steps) + " --out " + Quoted(Out.Path())));
      ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
      const std::string Ours = Out / Name;
      EXPECT_NE(Result.Err.find(std::string(Name) + ": " + (Steps > 0 ? "+2 steps (+3.0 dB)" : "-3 steps (-4.5 dB)")),
                std::string::npos)
          << Result.Err;
      WriteAll(Dir / "oracle.mp3", Mp3gainApplied(Fixture(Name), Steps, Dir));
      EXPECT_TRUE(FromAudio(Ours) == FromAudio(Dir / "oracle.mp3"));
      auto Tags = ProbedTags(Ours);
      EXPECT_EQ(Tags["TRIMBROOK_GAIN_STEPS"], Steps > 0 ? "+2" : "-3");
      Tags.erase("TRIMBROOK_GAIN_STEPS");
      EXPECT_EQ(Tags, ProbedTags(Fixture(Name)));
      std::filesystem::remove(Ours);
    }
}

// Runs sum up in the record; --undo takes them all back, to the byte of
// the audio, and moves the ReplayGain values back with them.
TEST(GainCommand, UndoGivesBackTheAudioBytes)
{
  TTempDir Dir, Out;
  const std::string File = Dir / "song.mp3";
  // A file with ReplayGain values, which the gain moves.
  ASSERT_EQ(
      RunSplit(Gain(ShellQuoted(Fixture("vbr_stereo_44k.mp3")) + " --normalize --tag-only --out " + Quoted(Out.Path())))
          .ExitCode,
      0);
  std::filesystem::copy_file(Out / "vbr_stereo_44k.mp3", File);
  const auto Before = ProbedTags(File);
  EXPECT_TRUE(FromAudio(File) == FromAudio(Fixture("vbr_stereo_44k.mp3")));

  ASSERT_EQ(RunSplit(Gain(Quoted(File) + " --steps 3 --in-place")).ExitCode, 0);
  ASSERT_EQ(RunSplit(Gain(Quoted(File) + " --db 4.4 --in-place")).ExitCode, 0);
  auto Tags = ProbedTags(File);
  EXPECT_EQ(Tags["TRIMBROOK_GAIN_STEPS"], "+6");
  EXPECT_NEAR(std::stod(Tags["REPLAYGAIN_TRACK_GAIN"]), std::stod(Before.at("REPLAYGAIN_TRACK_GAIN")) - 9.03, 0.011);
  EXPECT_NEAR(std::stod(Tags["REPLAYGAIN_TRACK_PEAK"]), std::stod(Before.at("REPLAYGAIN_TRACK_PEAK")) * 2.828, 1e-3);

  const auto Undone = RunSplit(Gain(Quoted(File) + " --undo --in-place"));
  ASSERT_EQ(Undone.ExitCode, 0) << Undone.Err;
  EXPECT_NE(Undone.Err.find("undone: -6 steps (-9.0 dB)"), std::string::npos) << Undone.Err;
  EXPECT_TRUE(FromAudio(File) == FromAudio(Fixture("vbr_stereo_44k.mp3")));
  EXPECT_EQ(ProbedTags(File), Before);
  // Nothing is left to undo.
  const auto Again = RunSplit(Gain(Quoted(File) + " --undo --in-place"));
  EXPECT_EQ(Again.ExitCode, 1);
  EXPECT_NE(Again.Err.find("nothing to undo"), std::string::npos) << Again.Err;
}

// Clamping is counted, recorded, and said again by an undo, which cannot
// give back what it took.
TEST(GainCommand, ClampedGranulesAreReportedAndRecorded)
{
  TTempDir Dir;
  const std::string File = Dir / "extremes.mp3";
  std::filesystem::copy_file(Fixture("made_gain_extremes.mp3"), File);
  const auto Info = RunSplit(Cutter("info " + Quoted(File)));
  EXPECT_NE(Info.Out.find("Global gain:      1 to 255 (3 granules at 0, silent)\n"), std::string::npos) << Info.Out;
  EXPECT_NE(Info.Out.find("Gain headroom:    +0 steps up, -0 down"), std::string::npos) << Info.Out;

  const auto Up = RunSplit(Gain(Quoted(File) + " --steps 3 --in-place"));
  ASSERT_EQ(Up.ExitCode, 0) << Up.Err;
  EXPECT_NE(Up.Err.find("+3 steps (+4.5 dB), 3 granules clamped (at most +0 steps clamp none)"), std::string::npos)
      << Up.Err;
  EXPECT_EQ(ProbedTags(File)["TRIMBROOK_GAIN_CLAMPED"], "3");
  const auto Undone = RunSplit(Gain(Quoted(File) + " --undo --in-place"));
  ASSERT_EQ(Undone.ExitCode, 0) << Undone.Err;
  EXPECT_NE(Undone.Err.find("3 granules were clamped by the gain undone"), std::string::npos) << Undone.Err;
  // All but the two frames with the clamped granules are as they were.
  const auto Source = FromAudio(Fixture("made_gain_extremes.mp3"));
  const auto Back = FromAudio(File);
  ASSERT_EQ(Back.size(), Source.size());
  size_t Differing = 0;
  for (size_t i = 0; i < Source.size(); ++i)
    Differing += Source[i] != Back[i];
  EXPECT_GT(Differing, 0u);
  EXPECT_LE(Differing, 6u);  // three gain fields, each over two bytes
}

struct TNormalizeCase {
  const char* Arguments;
  double Lufs;  // of the result, to half a step
};

// Pink noise at -30, -20 and -10 LUFS lands within half a step of the target;
// the peak stops a louder target unless clipping is allowed.
TEST(GainCommand, NormalizeLandsWithinHalfAStep)
{
  TTempDir Out;
  for (const char* Name : {"pink_m30.mp3", "pink_m20.mp3", "pink_m10.mp3"}) {
    SCOPED_TRACE(Name);
    const auto Result = RunSplit(Gain(ShellQuoted(Fixture(Name)) + " --normalize --out " + Quoted(Out.Path())));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_NEAR(FfmpegLoudness(Out / Name).Lufs, -18.0, 0.75) << Result.Err;
    std::filesystem::remove(Out / Name);
  }
  // -10 LUFS noise peaks near full scale: -6 LUFS is out of reach without clipping.
  const std::string Loud = ShellQuoted(Fixture("pink_m10.mp3"));
  const auto Held = RunSplit(Gain(Loud + " --normalize --target -6 --out " + Quoted(Out.Path())));
  ASSERT_EQ(Held.ExitCode, 0) << Held.Err;
  EXPECT_NE(Held.Err.find("0 steps"), std::string::npos) << Held.Err;
  EXPECT_NE(Held.Err.find("short of -6.0 LUFS"), std::string::npos) << Held.Err;
  std::filesystem::remove(Out / "pink_m10.mp3");
  const auto Clipping = RunSplit(Gain(Loud + " --normalize --target -6 --allow-clipping --out " + Quoted(Out.Path())));
  ASSERT_EQ(Clipping.ExitCode, 0) << Clipping.Err;
  EXPECT_NE(Clipping.Err.find("(clips by "), std::string::npos) << Clipping.Err;
  EXPECT_NEAR(FfmpegLoudness(Out / "pink_m10.mp3").Lufs, -6.0, 1.0);
}

// Album mode: one gain for all, so the differences stay; the same for the
// pieces of a split, which then still play the source, gained, in a row.
TEST(GainCommand, AlbumModeKeepsTheDifferences)
{
  TTempDir Out;
  const char* const Names[] = {"pink_m30.mp3", "pink_m20.mp3", "pink_m10.mp3"};
  std::string Files;
  for (const char* Name : Names)
    Files += ShellQuoted(Fixture(Name)) + " ";
  const auto Result = RunSplit(Gain(Files + "--normalize --album --out " + Quoted(Out.Path())));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const std::regex StepsOf(": ([-+]?[0-9]+) steps");
  std::set<std::string> Steps;
  for (std::sregex_iterator Match(Result.Err.begin(), Result.Err.end(), StepsOf), End; Match != End; ++Match)
    Steps.insert((*Match)[1]);
  EXPECT_EQ(Steps.size(), 1u) << Result.Err;
  const double Quiet = FfmpegLoudness(Fixture(Names[0])).Lufs, Loud = FfmpegLoudness(Fixture(Names[2])).Lufs;
  EXPECT_NEAR(FfmpegLoudness(Out / Names[2]).Lufs - FfmpegLoudness(Out / Names[0]).Lufs, Loud - Quiet, 0.1);

  TTempDir Pieces;
  const std::string Source = ShellQuoted(Fixture("cbr_info_44k.mp3"));
  const auto Split = RunSplit(
      Cutter("split " + Source + " --count 3 --name '{n}' --normalize --album --out " + Quoted(Pieces.Path())));
  ASSERT_EQ(Split.ExitCode, 0) << Split.Err;
  std::smatch Match;
  ASSERT_TRUE(std::regex_search(Split.Err, Match, StepsOf)) << Split.Err;
  EXPECT_EQ(std::count(Split.Err.begin(), Split.Err.end(), '\n'), 4) << Split.Err;
  EXPECT_EQ(std::count_if(std::sregex_iterator(Split.Err.begin(), Split.Err.end(), StepsOf), std::sregex_iterator(),
                          [&](const std::smatch& Each) { return Each[1] == Match[1]; }),
            3)
      << Split.Err;
  ASSERT_EQ(RunSplit(Gain(Source + " --steps " + Match[1].str() + " --out " + Quoted(Pieces.Path()))).ExitCode, 0);
  std::vector<int16_t> Played;
  for (const char* Piece : {"1.mp3", "2.mp3", "3.mp3"}) {
    const auto Samples = Decoded(TDecoder::Ffmpeg, Pieces / Piece);
    Played.insert(Played.end(), Samples.begin(), Samples.end());
  }
  const auto Gained = Decoded(TDecoder::Ffmpeg, Pieces / "cbr_info_44k.mp3");
  EXPECT_EQ(Played.size(), Gained.size());
  EXPECT_EQ(Mismatches(Played, Gained, 0), 0u);
}

int PermissionsOf(const std::string& Path)
{
  struct stat Info;
  return ::stat(Path.c_str(), &Info) == 0 ? static_cast<int>(Info.st_mode & 0777) : -1;
}

// In place, the file is replaced whole with its permissions; a failure at
// any step leaves it as it was and nothing beside it.
TEST(GainCommand, InPlaceReplacesTheFileWholeOrNotAtAll)
{
  TTempDir Dir;
  const std::string File = Dir / "song.mp3";
  const auto Original = ReadAll(Fixture("cbr_info_44k.mp3"));
  for (const char* Fault : {"write 3 ENOSPC", "fsync 1 EIO", "renameat2 1 EACCES", "linkat 1 EACCES"}) {
    SCOPED_TRACE(Fault);
    WriteAll(File, Original);
    ::chmod(File.c_str(), 0640);
    const auto Result = RunSplit("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD=" +
                                 ShellQuoted(TRIMBROOK_FAULT_INJECTOR) + " TRIMBROOK_TEST_FAULT=" + ShellQuoted(Fault) +
                                 " TRIMBROOK_TEST_FAULT_DIR=" + Quoted(Dir.Path()) + " " +
                                 Gain(Quoted(File) + " --steps 2 --in-place"));
    const bool Failed = Result.ExitCode != 0;
    EXPECT_EQ(ReadAll(File) == Original, Failed) << Result.Err << Result.Err;
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"song.mp3"});
    EXPECT_EQ(PermissionsOf(File), 0640);
  }
  // Without a fault, it is done.
  WriteAll(File, Original);
  ASSERT_EQ(RunSplit(Gain(Quoted(File) + " --steps 2 --in-place")).ExitCode, 0);
  EXPECT_EQ(ProbedTags(File)["TRIMBROOK_GAIN_STEPS"], "+2");
  EXPECT_EQ(PermissionsOf(File), 0640);
  WriteAll(Dir / "oracle.mp3", Mp3gainApplied(Fixture("cbr_info_44k.mp3"), 2, Dir));
  EXPECT_TRUE(FromAudio(File) == FromAudio(Dir / "oracle.mp3"));
}

TEST(GainCommand, CommandLinesItCannotFollow)
{
  const std::string File = ShellQuoted(Fixture("cbr_info_44k.mp3"));
  for (const std::string& Arguments : {File + " --in-place", File + " --steps 2", File + " --steps 2 --db 3 --in-place",
                                       File + " --steps 2 --tag-only --in-place",
                                       File + " --steps 2 --out x --in-place", File + " --album --steps 1"}) {
    const auto Result = RunSplit(Gain(Arguments));
    EXPECT_EQ(Result.ExitCode, 2) << Arguments << "\n" << Result.Err;
  }
}

}  // namespace

namespace {

// cut and trim hand their gain options to the engine as it takes them: the
// pieces are those the engine cuts with the same gain.
TEST(PieceGain, CutAndTrimGiveTheEngineTheirGain)
{
  TTempDir Out;
  const std::string Name = "vbr_stereo_44k.mp3";
  const auto Cut = RunSplit(Cutter("cut " + ShellQuoted(Fixture(Name)) + " 5 15 " + Quoted(Out / "cut.mp3") +
                                   " --gain 3.2 --fade-in 1 --fade-out 0:02.5"));
  ASSERT_EQ(Cut.ExitCode, 0) << Cut.Err;
  EXPECT_NE(Cut.Err.find("+2 steps (+3.0 dB), faded in over 1.000 s, faded out over 2.500 s"), std::string::npos)
      << Cut.Err;
  const auto Trim = RunSplit(Cutter("trim " + ShellQuoted(Fixture(Name)) +
                                    " --start 5 --end 15 --gain 3.2 --fade-in 1 "
                                    "--fade-out 2.5 --out " +
                                    Quoted(Out / "trimmed")));
  ASSERT_EQ(Trim.ExitCode, 0) << Trim.Err;

  TMp3Source Source(Fixture(Name));
  auto Request = PieceOf(Source, 5, 15);
  Request.Gain = {2, Source.SampleAt(1), Source.SampleAt(2.5)};
  Source.Cut(Request, Out / "engine.mp3");
  EXPECT_TRUE(ReadAll(Out / "cut.mp3") == ReadAll(Out / "engine.mp3"));
  EXPECT_TRUE(ReadAll(Out / ("trimmed/" + Name)) == ReadAll(Out / "engine.mp3"));

  // A fade is a length.
  const auto Bad =
      RunSplit(Cutter("cut " + ShellQuoted(Fixture(Name)) + " 5 15 " + Quoted(Out / "bad.mp3") + " --fade-in end"));
  EXPECT_EQ(Bad.ExitCode, 2);
  EXPECT_NE(Bad.Err.find("--fade-in needs a length"), std::string::npos) << Bad.Err;
}

}  // namespace
