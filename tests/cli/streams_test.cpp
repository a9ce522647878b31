// The cutter in pipes: "-" reads standard input and, as cut's target,
// writes standard output; what it finds goes to stdout, what it did to
// stderr, so a script reads one without the other.
#include <gtest/gtest.h>

#include "mp3cut.h"
#include "testtools.h"

namespace {

// A piece written to standard output is the piece written to a file, also
// when the source comes in through a pipe, with or without its tags.
TEST(Streams, APieceThroughPipesIsThePieceInAFile)
{
  TTempDir Dir;
  for (const char* Name : {"vbr_stereo_44k.mp3", "tags_both.mp3", "mpeg2_24k_cbr.mp3"}) {
    for (const char* Options : {"", " --tags"}) {
      SCOPED_TRACE(std::string(Name) + Options);
      const std::string Source = ShellQuoted(Fixture(Name));
      const auto ToFile =
          RunSplit(Cutter("cut " + Source + " 1.5 7 " + ShellQuoted(Dir / "file.mp3") + Options + " --overwrite"));
      ASSERT_EQ(ToFile.ExitCode, 0) << ToFile.Err;
      const auto Piped = RunSplit("cat " + Source + " | " + Cutter("cut - 1.5 7 -" + std::string(Options)));
      ASSERT_EQ(Piped.ExitCode, 0) << Piped.Err;
      const auto InFile = ReadAll(Dir / "file.mp3");
      EXPECT_TRUE(Piped.Out == std::string(InFile.begin(), InFile.end()));
      EXPECT_EQ(Piped.Err, "Wrote " + std::to_string(InFile.size()) + " bytes to standard output\n");
    }
  }
}

TEST(Streams, InfoReadsStandardInputAsAFile)
{
  const std::string Source = ShellQuoted(Fixture("tags_both.mp3"));
  const auto ByName = RunSplit(Cutter("info --json " + Source));
  const auto Piped = RunSplit(Cutter("info --json - < " + Source));
  ASSERT_EQ(Piped.ExitCode, 0) << Piped.Err;
  EXPECT_EQ(Piped.Err, "");
  const std::string Path = "{\"path\":" + std::string("\"") + Fixture("tags_both.mp3") + "\"";
  ASSERT_TRUE(ByName.Out.starts_with(Path)) << ByName.Out;
  EXPECT_EQ(Piped.Out, "{\"path\":\"-\"" + ByName.Out.substr(Path.size()));
}

// What cannot work is said before anything is read or written: a terminal
// neither sends an MP3 nor shows one, and split and trim name files after
// their sources, which standard input has not got.
TEST(Streams, WhatCannotWorkIsRefused)
{
  TTempDir Dir;
  const std::string Source = ShellQuoted(Fixture("cbr_info_44k.mp3"));
  struct TCase {
    std::string Command;
    int ExitCode;
    std::string Message;
  };
  const auto OnTerminal = [](const std::string& Command) {
    return "script -qec " + ShellQuoted(Command) + " /dev/null";
  };
  const TCase Cases[] = {
      {OnTerminal(Cutter("cut " + Source + " 1 2 -")), 2, "Standard output is a terminal"},
      {OnTerminal(Cutter("info -")), 2, "Standard input is a terminal"},
      {Cutter("split - --count 2 --out " + ShellQuoted(Dir.Path().string())) + " < " + Source, 2,
       "FILE: needs a file with a name, not standard input"},
      {Cutter("trim - --out " + ShellQuoted(Dir.Path().string()) + " --start 1") + " < " + Source, 2,
       "FILE: needs a file with a name, not standard input"},
      {"head -c 5000 /dev/zero | " + Cutter("cut - 1 2 " + ShellQuoted(Dir / "x.mp3")), 1,
       "Stream read error: \"standard input\" holds no MPEG audio"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Command);
    const auto Result = RunSplit(Case.Command);
    EXPECT_EQ(Result.ExitCode, Case.ExitCode);
    EXPECT_NE((Result.Out + Result.Err).find(Case.Message), std::string::npos) << Result.Out << Result.Err;
  }
  EXPECT_TRUE(Dir.Files().empty());
}

// The dry run's plan alone on stdout, the silences it found on stderr.
TEST(Streams, TheDryRunPrintsOnlyThePlanOnStandardOutput)
{
  const auto Result =
      RunSplit(Cutter("split " + ShellQuoted(AlbumFixture("album_cbr.mp3")) + " --at-silences --dry-run"));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_TRUE(Result.Out.starts_with("#  Start")) << Result.Out;
  EXPECT_EQ(Result.Out.find("Found"), std::string::npos) << Result.Out;
  EXPECT_NE(Result.Err.find("Found 4 silences"), std::string::npos) << Result.Err;
}

}  // namespace
