// The command-line cutter as scripts use it.
#include <gtest/gtest.h>

#include <sstream>

#include "decoding.h"
#include "mp3cut.h"
#include "testtools.h"

using trimbrook::TMp3Source;

namespace {

// These tests run the cutter as a child process through shell-quoted command lines and judge it by
// exit code, stdout, stderr and the files it leaves. RunSplit keeps the two output streams apart,
// so tables and help are looked for on stdout, and errors, warnings and the "Wrote" line on
// stderr. Cuts are checked against a reference: the bytes TMp3Source writes for the same piece, or
// the matching slice of the decoded source. Tests that write files use a temporary folder of their
// own, so they share no state beyond the read-only fixtures.
TEST(Cutter, InfoShowsTheAnalysis)
{
  const auto Result = RunSplit(Cutter("info " + ShellQuoted(Fixture("tags_both.mp3"))));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Result.Err, "");
  // The expected numbers hang together: 461 frames of 1152 samples are 531072, less 576 delay and
  // 1296 padding leaves 529200, which is 12 s at 44100 Hz. The audio starts at 166, right behind
  // the ID3v2 tag, and ends 128 bytes before the end of the file, the size of an ID3v1 tag.
  for (const char* Line :
       {"Audio start:      166\n", "Audio end:        108126\n", "Codec:            VBR\n", "Header frame:     Xing\n",
        "Frames:           461\n", "Seconds/frame:    0.026122\n", "Sample rate:      44100 Hz\n",
        "Channels:         2\n", "Samples:          529200\n", "Duration:         00:00:12 (12.000 s)\n",
        "Encoder:          LAME3.100\n", "Encoder delay:    576\n", "Encoder padding:  1296\n",
        "ID3v2 tag:        version 2.3, 166 bytes\n", "ID3v1 tag:        yes\n",
        "Size:             108254 bytes (0.10 MB)\n"})
    EXPECT_NE(Result.Out.find(Line), std::string::npos) << Line << "in\n" << Result.Out;
}

// Many files, one table each; one that cannot be read is reported and the
// others are still shown.
TEST(Cutter, InfoShowsEveryFileItCanRead)
{
  TTempDir Dir;
  // The missing file stands between two good ones, so the run must go on after a failure and not
  // merely show what came before it.
  const auto Result = RunSplit(Cutter("info " + ShellQuoted(Fixture("cbr_plain_44k.mp3")) + " " +
                                      ShellQuoted(Dir / "missing.mp3") + " " + ShellQuoted(Fixture("id3v1.mp3"))));
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_NE(Result.Err.find("Cannot open file \"" + (Dir / "missing.mp3") + "\""), std::string::npos) << Result.Err;
  EXPECT_NE(Result.Err.find("1 of 3 files could not be read"), std::string::npos) << Result.Err;
  // The leading newline means this finds the second table only when it follows other output.
  // Everything before it is the first file's table, so a value from one file cannot satisfy a
  // check meant for the other.
  const size_t Second = Result.Out.find("\nFile:             " + Fixture("id3v1.mp3") + "\n");
  ASSERT_NE(Second, std::string::npos) << Result.Out;
  const std::string First = Result.Out.substr(0, Second);
  for (const char* Line : {"Header frame:     none\n", "Encoder:          not named\n", "Encoder delay:    none\n",
                           "ID3v2 tag:        no\n"})
    EXPECT_NE(First.find(Line), std::string::npos) << Line << "in\n" << First;
  EXPECT_NE(Result.Out.find("ID3v1 tag:        yes\n", Second), std::string::npos) << Result.Out;
}

// The program's version and the libraries it runs with, as the package
// and a bug report need them.
TEST(Cutter, VersionNamesTheProgramAndItsLibraries)
{
  const auto Result = RunSplit(Cutter("--version"));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  std::istringstream Lines(Result.Out);
  std::vector<std::string> Said;
  for (std::string Line; std::getline(Lines, Line);)
    Said.push_back(Line);
  // Fatal on purpose, as the lines below index Said up to 3: the program's own line, then one for
  // each library.
  ASSERT_EQ(Said.size(), 4u) << Result.Out;
  EXPECT_EQ(Said[0], "trimbrook-cut " TRIMBROOK_VERSION);
  const char* Libraries[][2] = {{"libmpg123 ", "libmpg123.so."}, {"TagLib ", "libtag.so."}, {"libcue ", "libcue.so."}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Said[i + 1].starts_with(Libraries[i][0])) << Said[i + 1];
    EXPECT_NE(Said[i + 1].find(std::string(" at build time, ") + Libraries[i][1]), std::string::npos) << Said[i + 1];
    EXPECT_TRUE(Said[i + 1].ends_with(" at run time")) << Said[i + 1];
  }
}

TEST(Cutter, CutTakesTimeCodesOrSeconds)
{
  TTempDir Dir;
  const std::string Source = ShellQuoted(Fixture("vbr_stereo_44k.mp3"));
  const auto ByTimeCode =
      RunSplit(Cutter("cut " + Source + " 00:00:05 00:00:12 " + ShellQuoted(Dir / "a.mp3") + " --tags"));
  ASSERT_EQ(ByTimeCode.ExitCode, 0) << ByTimeCode.Err;
  const auto BySeconds = RunSplit(Cutter("cut " + Source + " 5 12 " + ShellQuoted(Dir / "b.mp3") + " --tags"));
  ASSERT_EQ(BySeconds.ExitCode, 0) << BySeconds.Err;
  EXPECT_EQ(ReadAll(Dir / "a.mp3"), ReadAll(Dir / "b.mp3"));
  // Equal files from both spellings would not show that the cut is right, so the same piece is
  // also cut directly through the library, tags included, and compared byte for byte.
  TMp3Source Reference(Fixture("vbr_stereo_44k.mp3"));
  auto Piece = PieceOf(Reference, 5, 12);
  Piece.IncludeTags = true;
  Reference.Cut(Piece, Dir / "c.mp3");
  EXPECT_EQ(ReadAll(Dir / "a.mp3"), ReadAll(Dir / "c.mp3"));
  EXPECT_EQ(DecoderComplaints(Dir / "a.mp3"), "");
}

// --frames-only asks for the plain frame copy; the default is the
// sample-exact layout, as in the window.
TEST(Cutter, FramesOnlyWritesThePlainFrameCopy)
{
  TTempDir Dir;
  const std::string Source = ShellQuoted(Fixture("vbr_stereo_44k.mp3"));
  const auto Plain =
      RunSplit(Cutter("cut " + Source + " 5 12 " + ShellQuoted(Dir / "a.mp3") + " --frames-only --tags"));
  ASSERT_EQ(Plain.ExitCode, 0) << Plain.Err;
  TMp3Source Reference(Fixture("vbr_stereo_44k.mp3"));
  auto Piece = PieceOf(Reference, 5, 12);
  Piece.IncludeTags = true;
  // Piece still has its default layout here, so c.mp3 is the cut without the flag. Only then is
  // the layout changed for b.mp3; the order of these steps matters because both cuts share one
  // Piece.
  Reference.Cut(Piece, Dir / "c.mp3");
  Piece.Layout = trimbrook::TCutLayout::FramesOnly;
  Reference.Cut(Piece, Dir / "b.mp3");
  EXPECT_EQ(ReadAll(Dir / "a.mp3"), ReadAll(Dir / "b.mp3"));
  // Shows that the flag makes a difference for this source; without it the equality above could
  // hold even if the flag were ignored.
  EXPECT_NE(ReadAll(Dir / "a.mp3"), ReadAll(Dir / "c.mp3"));
  // A repeated option is a usage error: exit code 2, with the usage line on stderr.
  const auto Twice =
      RunSplit(Cutter("cut " + Source + " 5 12 " + ShellQuoted(Dir / "d.mp3") + " --frames-only --frames-only"));
  EXPECT_EQ(Twice.ExitCode, 2);
  EXPECT_NE(Twice.Err.find("[--tags] [--frames-only]"), std::string::npos) << Twice.Err;
}

// Times with fractions and one-digit hours, and "end": the cut plays exactly
// the source's samples between them, to the real end of the audio.
TEST(Cutter, CutsAtFractionsOfASecondAndToTheEnd)
{
  TTempDir Dir;
  const std::string SourcePath = Fixture("vbr_stereo_44k.mp3");
  const TMp3Source Source(SourcePath);
  const auto Whole = DecodedSource(TDecoder::Ffmpeg, SourcePath);
  // The decoded source is interleaved stereo, two int16_t values per sample. The check is fatal
  // because the slices below are taken by iterator and would run out of range if the decoder gave
  // fewer values than SampleCount() promises.
  ASSERT_EQ(static_cast<int64_t>(Whole.size()), Source.SampleCount() * 2);
  const struct {
    const char* Start;
    const char* End;
    // Sample positions in the source, From included and To excluded; both are doubled to index the
    // interleaved values.
    int64_t From, To;
  } Cases[] = {
      {"12.345", "17.5", Source.SampleAt(12.345), Source.SampleAt(17.5)},
      {"0:00:12.345", "0:17.500", Source.SampleAt(12.345), Source.SampleAt(17.5)},
      {"0:00:25.001", "end", Source.SampleAt(25.001), Source.SampleCount()},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Start) + " " + Case.End);
    // Every case writes the same cut.mp3, so from the second one on the command needs --overwrite
    // to be accepted.
    const auto Result = RunSplit(Cutter("cut " + ShellQuoted(SourcePath) + " " + Case.Start + " " + Case.End + " " +
                                        ShellQuoted(Dir / "cut.mp3") + " --overwrite"));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const auto Played = Decoded(TDecoder::Ffmpeg, Dir / "cut.mp3");
    const std::vector<int16_t> Expected(Whole.begin() + Case.From * 2, Whole.begin() + Case.To * 2);
    EXPECT_EQ(Played.size(), Expected.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print the sample values; the size
    // check before it reports the lengths.
    EXPECT_TRUE(Played == Expected);
    EXPECT_EQ(DecoderComplaints(Dir / "cut.mp3"), "");
  }
}

// A piece within one frame of the source is written, with a warning of what
// ffmpeg plays in front of it; a longer one, across frames, with none.
TEST(Cutter, WarnsOfAPieceFfmpegPlaysTooLong)
{
  TTempDir Dir;
  const std::string Source = ShellQuoted(Fixture("cbr_info_44k.mp3"));
  // At 44100 Hz, 0.005 s is about 220 samples, far less than the 1152 of a frame, so the piece can
  // fit inside one. The 0.05 s below are 2205 samples, which cannot fit in a single frame wherever
  // they start.
  const auto Within = RunSplit(Cutter("cut " + Source + " 10 10.005 " + ShellQuoted(Dir / "a.mp3")));
  ASSERT_EQ(Within.ExitCode, 0) << Within.Err;
  EXPECT_NE(Within.Err.find("warning: \"" + Dir / "a.mp3" +
                            "\" lies within one frame of the source: ffmpeg plays the 889 samples"),
            std::string::npos)
      << Within.Err;
  const auto Across = RunSplit(Cutter("cut " + Source + " 10 10.05 " + ShellQuoted(Dir / "b.mp3")));
  ASSERT_EQ(Across.ExitCode, 0) << Across.Err;
  // The whole of stderr is compared, not searched, so any warning beside the "Wrote" line fails
  // the test.
  EXPECT_EQ(Across.Err, "Wrote " + Dir / "b.mp3" + "\n");
}

TEST(Cutter, FailuresExitNonZeroWithTheMessage)
{
  TTempDir Dir;
  // Message is only a part of what stderr must hold. Exit code 2 goes with a command line that is
  // wrong as written, such as a bad time, END before START or a missing TARGET. Code 1 goes with
  // well-formed requests that cannot be carried out: an unreadable file, an empty piece, or a
  // start past the end of the audio.
  struct TCase {
    std::string Arguments;
    int ExitCode;
    std::string Message;
  };
  const std::string Source = ShellQuoted(Fixture("cbr_info_44k.mp3"));
  const TCase Cases[] = {
      {"info " + ShellQuoted(Dir / "missing.mp3"), 1,
       "Cannot open file \"" + (Dir / "missing.mp3") + "\". No such file"},
      {"cut " + Source + " 5 5 " + ShellQuoted(Dir / "x.mp3"), 1, "nothing was written"},
      {"cut " + Source + " 5 2 " + ShellQuoted(Dir / "x.mp3"), 2, "END (2) lies before START (5)"},
      {"cut " + Source + " end 0:05 " + ShellQuoted(Dir / "x.mp3"), 2, "END (0:05) lies before START (end)"},
      {"cut " + Source + " 500 600 " + ShellQuoted(Dir / "x.mp3"), 1,
       "starts at 500.000 s, at or past the end of the audio (30.000 s)"},
      {"cut " + Source + " 5 1x " + ShellQuoted(Dir / "x.mp3"), 2, "'1x' is not a time"},
      {"cut " + Source + " 00:0a:00 10 " + ShellQuoted(Dir / "x.mp3"), 2, "'00:0a:00' is not a time"},
      {"cut " + Source + " 00:00:04junk 10 " + ShellQuoted(Dir / "x.mp3"), 2, "'00:00:04junk' is not a time"},
      {"cut " + Source + " 1 2", 2, "TARGET is required"},
      {"cut " + Source + " 1 2 " + ShellQuoted(Dir / "x.mp3") + " extra", 2, "not expected: extra"},
      {"frobnicate", 2, "Unknown command"},
      {"", 2, "No command given"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    const auto Result = RunSplit(Cutter(Case.Arguments));
    EXPECT_EQ(Result.ExitCode, Case.ExitCode);
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
  }
  // All cases share this folder, so one look after the loop shows that none of them left a target
  // behind, not even an empty or partial one.
  EXPECT_TRUE(Dir.Files().empty());
  // Help that was asked for is a success and goes to stdout, unlike the usage errors above.
  const auto Help = RunSplit(Cutter("--help"));
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_NE(Help.Out.find("trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only]"), std::string::npos);
}

}  // namespace
