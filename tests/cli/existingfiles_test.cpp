// One rule for files that exist already, in cut, split and trim: refused,
// with the file named and what to do instead, and nothing written, unless
// --overwrite; then replaced.
#include <gtest/gtest.h>

#include <filesystem>

#include "testtools.h"

namespace {

TEST(ExistingFiles, AreRefusedUnlessOverwriteInEveryCommand)
{
  const std::string Source = Fixture("cbr_info_44k.mp3");
  const std::string Name = std::filesystem::path(Source).filename().string();
  struct TCase {
    std::string Arguments;  // into OUT, a folder
    std::string Taken;      // the name in OUT that is there before
    std::string OtherWay;
  };
  const TCase Cases[] = {
      {"cut " + ShellQuoted(Source) + " 1 3 OUT/piece.mp3", "piece.mp3", "give another TARGET"},
      {"split " + ShellQuoted(Source) + " --count 3 --name '{n}' --out OUT", "2.mp3", "choose another --out or --name"},
      {"trim " + ShellQuoted(Source) + " --start 1 --out OUT", Name, "choose another --out"},
  };
  const std::vector<uint8_t> Old{'o', 'l', 'd'};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    TTempDir Out;
    WriteAll(Out / Case.Taken, Old);
    std::string Arguments = Case.Arguments;
    for (size_t At; (At = Arguments.find("OUT")) != std::string::npos;)
      Arguments.replace(At, 3, ShellQuoted(Out.Path().string()));

    const auto Refused = RunSplit(Cutter(Arguments));
    EXPECT_EQ(Refused.ExitCode, 1);
    EXPECT_NE(Refused.Err.find("File \"" + Out / Case.Taken +
                               "\" already exists; nothing was written (--overwrite replaces it, or " + Case.OtherWay +
                               ")"),
              std::string::npos)
        << Refused.Err;
    EXPECT_EQ(Out.Files(), std::vector<std::string>{Case.Taken});
    EXPECT_EQ(ReadAll(Out / Case.Taken), Old);

    const auto Replaced = RunSplit(Cutter(Arguments + " --overwrite"));
    EXPECT_EQ(Replaced.ExitCode, 0) << Replaced.Err;
    EXPECT_NE(ReadAll(Out / Case.Taken), Old);
    EXPECT_EQ(DecoderComplaints(Out / Case.Taken), "");
  }
}

// Two sources of one name would be trimmed into one file, the second over
// the first: refused before anything is written, --overwrite or not.
TEST(ExistingFiles, TrimRefusesTwoSourcesOfOneName)
{
  TTempDir Dir, Out;
  std::filesystem::create_directory(Dir.Path() / "a");
  std::filesystem::create_directory(Dir.Path() / "b");
  WriteAll(Dir / "a/song.mp3", ReadAll(Fixture("cbr_info_44k.mp3")));
  WriteAll(Dir / "b/song.mp3", ReadAll(Fixture("vbr_stereo_44k.mp3")));
  for (const char* Overwrite : {"", " --overwrite"}) {
    SCOPED_TRACE(Overwrite);
    const auto Result =
        RunSplit(Cutter("trim " + ShellQuoted(Dir / "a/song.mp3") + " " + ShellQuoted(Dir / "b/song.mp3") +
                        " --start 1 --out " + ShellQuoted(Out.Path().string()) + Overwrite));
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_NE(Result.Err.find("would both be trimmed into \"" + Out / "song.mp3" + "\"; nothing was written"),
              std::string::npos)
        << Result.Err;
    EXPECT_TRUE(Out.Files().empty());
  }
}

}  // namespace
