// What the user is told when a file cannot be read or written: the short
// text the window has always shown, then why, and which file. The cutter
// prints the same behind its own name.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

std::vector<uint8_t> Prefix(const std::string& FixtureName, size_t Length)
{
  auto Bytes = ReadAll(Fixture(FixtureName));
  Bytes.resize(Length);
  return Bytes;
}

TEST(Messages, FilesWithoutAudioSayWhy)
{
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Reason;
  };
  const std::string Notes = "Milk, bread, eggs.\n";
  const TCase Cases[] = {
      {"notes.mp3", {Notes.begin(), Notes.end()}, "holds no MPEG audio"},
      {"download.mp3", Prefix("cbr_info_44k.mp3", 300),
       "is cut short: its audio ends at byte 300, inside its first frame"},
  };
  TTempDir Dir;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Name = Dir / Case.Name;
    WriteAll(Name, Case.Bytes);
    const std::string Message = "Stream read error: \"" + Name + "\" " + Case.Reason;
    try {
      TMp3Source Source(Name);
      ADD_FAILURE() << "analysed";
    } catch (const EMP3Error& Error) {
      EXPECT_EQ(Error.what(), Message);
      EXPECT_EQ(Error.Kind(), EMP3Error::TKind::NoAudio);
      EXPECT_EQ(Error.FileName(), Name);
    }
    const auto Result = RunSplit(Cutter("info " + ShellQuoted(Name)));
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Err, "trimbrook-cut: " + Message + "\n");
  }
}

// Another program cuts the source short after it was opened: the cut says
// where it ended and how long it was, and leaves no file.
TEST(Messages, SourceCutShortWhileOpenSaysWhere)
{
  TTempDir Dir;
  const std::string Source = Dir / "source.mp3";
  std::filesystem::copy_file(Fixture("cbr_info_44k.mp3"), Source);
  const auto Size = static_cast<int64_t>(std::filesystem::file_size(Source));
  TMp3Source Mp3(Source);
  std::filesystem::resize_file(Source, static_cast<uintmax_t>(Size / 2));
  try {
    Mp3.Cut(TCutRequest(), Dir / "cut.mp3");
    ADD_FAILURE() << "cut";
  } catch (const EFileStreamError& Error) {
    EXPECT_EQ(Error.what(), "Stream read error: \"" + Source + "\" ends unexpectedly at byte " +
                                std::to_string(Size / 2) + " (it had " + std::to_string(Size) + " bytes when opened)");
    EXPECT_EQ(Error.Kind(), EFileStreamError::TKind::Read);
    EXPECT_EQ(Error.Offset(), Size / 2);
  }
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"source.mp3"});
}

// A file size limit stops the write as a full disk would; with SIGXFSZ
// ignored the cutter gets the error and names the file it was writing.
TEST(Messages, CutterNamesTheFileItCouldNotWrite)
{
  TTempDir Dir;
  const std::string Target = Dir / "piece.mp3";
  const auto Result =
      RunSplit("trap '' XFSZ; ulimit -f 64; " +
               Cutter("cut " + ShellQuoted(Fixture("cbr_info_44k.mp3")) + " 0 30 " + ShellQuoted(Target)));
  EXPECT_EQ(Result.ExitCode, 1);
  EXPECT_EQ(Result.Err, "trimbrook-cut: Stream write error: File too large (writing \"" + Target + "\")\n");
  EXPECT_TRUE(Dir.Files().empty());
}

// A VBR file whose header frame counts frames that a damaged stretch no
// longer holds: a piece that starts where the frames have run out is
// refused, in either layout, without claiming that its start lies beyond
// an end behind it.
TEST(Messages, PieceBeyondTheFramesLeftIsNeverSaidToLieBeyondALaterEnd)
{
  TTempDir Dir;
  auto Bytes = ReadAll(Fixture("vbr_stereo_44k.mp3"));
  std::fill(Bytes.begin() + static_cast<std::ptrdiff_t>(Bytes.size() * 2 / 5),
            Bytes.begin() + static_cast<std::ptrdiff_t>(Bytes.size() * 3 / 5), 0);
  WriteAll(Dir / "damaged.mp3", Bytes);
  TMp3Source Source(Dir / "damaged.mp3");
  ASSERT_GT(Source.Duration(), 29.0);
  for (const auto Layout : {TCutLayout::SampleExact, TCutLayout::FramesOnly}) {
    auto Piece = PieceOf(Source, 29, 30);
    Piece.Layout = Layout;
    try {
      Source.Cut(Piece, Dir / "cut.mp3");
      ADD_FAILURE() << "cut";
    } catch (const EMP3Error& Error) {
      EXPECT_EQ(Error.Kind(), EMP3Error::TKind::FramesRunOut);
      EXPECT_EQ(Error.Position(), Piece.Start);
      char End[32];
      std::snprintf(End, sizeof End, "%.3f s", Source.Duration());
      EXPECT_EQ(std::string(Error.what()), "No audio frame follows the piece's start at 29.000 s: the audio is "
                                           "damaged before its end (" +
                                               std::string(End) + ")");
    }
  }
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"damaged.mp3"});
}

}  // namespace
