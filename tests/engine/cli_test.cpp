// The command-line cutter as scripts use it.
#include <gtest/gtest.h>

#include "mp3header.h"
#include "testtools.h"

namespace {

// Puts the quoted program path in front of Arguments, which go to the shell as they are, so a
// caller must quote each path in them. The tests run the resulting command through RunSplit and
// judge the program from outside: by its exit code, its two output streams and the files it
// leaves, which are compared with what TMP3 writes for the same cut.
std::string Cutter(const std::string& Arguments)
{
  return ShellQuoted(TRIMBROOK_CUT_PROGRAM) + " " + Arguments;
}

TEST(Cutter, InfoShowsTheAnalysis)
{
  const auto Result = RunSplit(Cutter("info " + ShellQuoted(Fixture("tags_both.mp3"))));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Result.Err, "");
  // Each text is searched for anywhere in the output, so the order of the lines is free, but the
  // padding and the line end must match. 1152 samples at 44100 Hz give 0.026122 seconds a frame;
  // 108254 / 1048576 gives 0.10 MB, where a million bytes to the MB would give 0.11.
  for (const char* Line : {"Audio start:      166\n", "Codec:            VBR\n", "Seconds/frame:    0.026122\n",
                           "Duration:         00:00:12 (12.042 s)\n", "ID3v1 tag:        yes\n",
                           "Size:             108254 bytes (0.10 MB)\n"})
    EXPECT_NE(Result.Out.find(Line), std::string::npos) << Line << "in\n" << Result.Out;
}

TEST(Cutter, CutTakesTimeCodesOrSeconds)
{
  TTempDir Dir;
  const std::string Source = ShellQuoted(Fixture("vbr_stereo_44k.mp3"));
  const auto ByTimeCode = RunSplit(Cutter("cut " + Source + " 00:00:05 00:00:12 " + ShellQuoted(Dir / "a.mp3") + " --tags"));
  ASSERT_EQ(ByTimeCode.ExitCode, 0) << ByTimeCode.Err;
  const auto BySeconds = RunSplit(Cutter("cut " + Source + " 5 12 " + ShellQuoted(Dir / "b.mp3") + " --tags"));
  ASSERT_EQ(BySeconds.ExitCode, 0) << BySeconds.Err;
  EXPECT_EQ(ReadAll(Dir / "a.mp3"), ReadAll(Dir / "b.mp3"));
  TMP3 Reference(Fixture("vbr_stereo_44k.mp3"));
  ASSERT_TRUE(Reference.SaveSegment(Dir / "c.mp3", 5, 12, true));
  EXPECT_EQ(ReadAll(Dir / "a.mp3"), ReadAll(Dir / "c.mp3"));
  EXPECT_EQ(DecoderComplaints(Dir / "a.mp3"), "");
}

// --frames-only asks for the plain frame copy; the default is the
// sample-exact layout, as in the window.
TEST(Cutter, FramesOnlyWritesThePlainFrameCopy)
{
  TTempDir Dir;
  const std::string Source = ShellQuoted(Fixture("vbr_stereo_44k.mp3"));
  const auto Plain = RunSplit(Cutter("cut " + Source + " 5 12 " + ShellQuoted(Dir / "a.mp3") + " --frames-only --tags"));
  ASSERT_EQ(Plain.ExitCode, 0) << Plain.Err;
  TMP3 Reference(Fixture("vbr_stereo_44k.mp3"));
  ASSERT_TRUE(Reference.SaveSegment(Dir / "b.mp3", 5, 12, true, TTargetMode::ReplaceExisting, TCutLayout::FramesOnly));
  // Without a layout argument this is the default cut; that it differs from a.mp3 shows that the
  // option changes the bytes.
  ASSERT_TRUE(Reference.SaveSegment(Dir / "c.mp3", 5, 12, true));
  EXPECT_EQ(ReadAll(Dir / "a.mp3"), ReadAll(Dir / "b.mp3"));
  EXPECT_NE(ReadAll(Dir / "a.mp3"), ReadAll(Dir / "c.mp3"));
  // An option given twice is refused with the usage text, not silently accepted.
  const auto Twice = RunSplit(Cutter("cut " + Source + " 5 12 " + ShellQuoted(Dir / "d.mp3") + " --frames-only --frames-only"));
  EXPECT_EQ(Twice.ExitCode, 2);
  EXPECT_NE(Twice.Err.find("[--tags] [--frames-only]"), std::string::npos) << Twice.Err;
}

TEST(Cutter, FailuresExitNonZeroWithTheMessage)
{
  TTempDir Dir;
  struct TCase {
    std::string Arguments;
    int ExitCode;
    std::string Message;
  };
  const std::string Source = ShellQuoted(Fixture("cbr_info_44k.mp3"));
  // Code 2 goes with a command line that is refused as such, 1 with a request that fails. A
  // malformed time can end either way: "1x" gives 2, "00:0a:00" gives 1.
  const TCase Cases[] = {
      {"info " + ShellQuoted(Dir / "missing.mp3"), 1, "Cannot open file \"" + (Dir / "missing.mp3") + "\". No such file"},
      {"cut " + Source + " 5 5 " + ShellQuoted(Dir / "x.mp3"), 1, "nothing was written"},
      {"cut " + Source + " 500 600 " + ShellQuoted(Dir / "x.mp3"), 1, "beyond the end"},
      {"cut " + Source + " 5 1x " + ShellQuoted(Dir / "x.mp3"), 2, "'1x' is not a time"},
      {"cut " + Source + " 00:0a:00 10 " + ShellQuoted(Dir / "x.mp3"), 1, "'0a' is not a valid integer value"},
      {"cut " + Source + " 1 2", 2, "cut needs FILE START END TARGET"},
      {"frobnicate", 2, "Unknown command"},
      {"", 2, "No command given"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    const auto Result = RunSplit(Cutter(Case.Arguments));
    EXPECT_EQ(Result.ExitCode, Case.ExitCode);
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
  }
  // Checked once for all cases, since every target named above lies in Dir: no failure may leave a
  // file there.
  EXPECT_TRUE(Dir.Files().empty());
  // Help that is asked for goes to standard output with code 0, while an empty command line is an
  // error.
  const auto Help = RunSplit(Cutter("--help"));
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_NE(Help.Out.find("trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only]"), std::string::npos);
}

} // namespace
