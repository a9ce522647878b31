// The example at the head of the manual (mp3cut.h) does what it says, as it
// is written there: the example below is the manual's, word for word.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "decoding.h"
#include "mp3cut.h"
#include "testtools.h"

using namespace trimbrook;

namespace {

// In a folder of its own, which holds what the example takes: album.mp3 and
// a folder called tracks.
class Manual : public testing::Test {
protected:
  void SetUp() override
  {
    std::filesystem::copy_file(Fixture("vbr_stereo_44k.mp3"), Dir / "album.mp3");
    std::filesystem::create_directory(Dir / "tracks");
    Before = std::filesystem::current_path();
    std::filesystem::current_path(Dir.Path());
  }
  void TearDown() override { std::filesystem::current_path(Before); }

  TTempDir Dir;
  std::filesystem::path Before;
};

// The example's lines in the file at Path, where each is indented by
// Indent: from the one that opens the file to the whole file's gain.
std::vector<std::string> ExampleIn(const std::string& Path, const std::string& Indent)
{
  const std::string Blank = Indent.substr(0, Indent.find_last_not_of(' ') + 1);
  std::ifstream File(Path);
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(File, Line);) {
    if (Lines.empty() && !Line.starts_with(Indent + "TMp3Source Source("))
      continue;
    if (!Line.starts_with(Indent) && Line != Blank)
      break;
    Lines.push_back(Line == Blank ? std::string() : Line.substr(Indent.size()));
    if (Lines.back().starts_with("Source.GainFile("))
      return Lines;
  }
  return {};
}

TEST_F(Manual, ExampleDoesWhatItSays)
{
  // The manual's layout, word for word.
  // clang-format off
  TMp3Source Source("album.mp3");          // opens and analyses the file once
  std::printf("%s, %.3f s\n", Source.IsVBR() ? "VBR" : "CBR", Source.Duration());

  TCutRequest Piece;
  Piece.Start = Source.SampleAt(12.345);   // the first sample the piece plays
  Piece.End = Source.SampleAt(17.5);       // one past its last; TCutRequest::ToEnd: the end
  Piece.IncludeTags = true;                // the source's ID3v2 and ID3v1 tags
  Source.Cut(Piece, "piece.mp3");          // the file is complete, or absent and an exception says why

  TCutRequest Rest;                        // from there to the end
  Rest.Start = Piece.End;
  TCutBatch Tracks(Source, "tracks");      // many pieces in one folder, named together once all are on disk
  Tracks.Add(Piece, "01.mp3");
  Tracks.Add(Rest, "02.mp3");
  Tracks.Commit();                         // all have their names, or none

  TCutRequest Faded = Piece;               // the same piece, 3 dB louder, faded in and out
  Faded.Gain.Steps = StepsNearest(3.0);    // 2 steps of 1.5 dB
  Faded.Gain.FadeIn = Source.SampleAt(1.0);
  Faded.Gain.FadeOut = Source.SampleAt(2.5);
  TGainReport Report;
  Source.Cut(Faded, "faded.mp3", &Report); // Report.ClampedGranules: 0 unless the gain ran out of range

  TFileGain Softer;                        // the whole file, 4.5 dB softer, in place
  Softer.Steps = -3;
  Source.GainFile(Softer, Source.FileName());
  // clang-format on

  // The faded piece is as long as the piece, and the file is what mp3gain makes of it.
  EXPECT_EQ(Faded.Gain.Steps, 2);
  EXPECT_EQ(Report.ClampedGranules, 0);
  EXPECT_EQ(DecodedSampleCount("faded.mp3"), Piece.End - Piece.Start);
  EXPECT_TRUE(ReadAll("album.mp3") == Mp3gainApplied(Fixture("vbr_stereo_44k.mp3"), -3, Dir));

  // The piece twice, and the two tracks play the source from its start on.
  EXPECT_EQ(ReadAll("piece.mp3"), ReadAll("tracks/01.mp3"));
  const auto& Whole = DecodedSource(TDecoder::Ffmpeg, Fixture("vbr_stereo_44k.mp3"));
  auto Played = Decoded(TDecoder::Ffmpeg, "tracks/01.mp3");
  const auto Second = Decoded(TDecoder::Ffmpeg, "tracks/02.mp3");
  Played.insert(Played.end(), Second.begin(), Second.end());
  EXPECT_EQ(Mismatches(Played, std::span(Whole).subspan(static_cast<size_t>(Piece.Start) * 2), 0), 0u);
}

TEST_F(Manual, ExampleIsTheManualsWordForWord)
{
  const std::string Sources = TRIMBROOK_SOURCE_DIR;
  const auto Manual = ExampleIn(Sources + "/engine/mp3cut.h", "//   ");
  ASSERT_FALSE(Manual.empty()) << "no example in the manual";
  EXPECT_EQ(ExampleIn(Sources + "/tests/engine/manual_test.cpp", "  "), Manual);
}

}  // namespace
