// trimbrook-cut split as people tune it, end to end: split points snapped
// into the album's known pauses, pieces that leave silence or a pregap out
// playing exactly their stretch, a tuned plan saved as a cue sheet and
// used again, the source's tags on every piece, names that make folders,
// a playlist, and the pregap shown by the dry run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "decoding.h"
#include "testtools.h"
#include "tracklist.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int64_t Channels = 2;

void WriteText(const std::string& Path, const std::string& Text)
{
  std::ofstream(Path, std::ios::binary) << Text;
}

std::string TextOf(const std::string& Path)
{
  const auto Bytes = ReadAll(Path);
  return {Bytes.begin(), Bytes.end()};
}

// The pieces' stretches as the split wrote its plan (--tracks-out), to the
// sample.
std::vector<std::pair<int64_t, int64_t>> PlannedStretches(const std::string& List, int64_t SampleCount)
{
  const auto Tracks = ReadTrackList(List).Tracks;
  const auto Sample = [](double Seconds) { return std::llround(Seconds * Rate); };
  std::vector<std::pair<int64_t, int64_t>> Stretches;
  for (size_t i = 0; i < Tracks.size(); ++i) {
    const int64_t End = Tracks[i].End           ? (Tracks[i].End->ToEnd ? SampleCount : Sample(Tracks[i].End->Seconds))
                        : i + 1 < Tracks.size() ? Sample(Tracks[i + 1].Start.Seconds)
                                                : SampleCount;
    Stretches.emplace_back(Sample(Tracks[i].Start.Seconds), End);
  }
  return Stretches;
}

TEST(SplitTuning, SplitPointsSnapIntoTheKnownPauses)
{
  TTempDir Dir;
  // The album's pauses lie from 4.0, 11.4, 17.4 and 24.4 s, 2.4 s each.
  WriteText(Dir / "off.txt", "0:00 One\n0:03.1 Two\n0:13.7 Three\n0:19.9 Four\n0:28.0 Five\n");
  const auto Result =
      RunSplit(Cutter("split " + Quoted(AlbumFixture("album_cbr.mp3")) + " --tracks " + Quoted(Dir / "off.txt") +
                      " --snap-to-silence --dry-run --tracks-out " + Quoted(Dir / "plan.txt")));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  const auto Stretches = PlannedStretches(Dir / "plan.txt", Rate * 306 / 10);
  ASSERT_EQ(Stretches.size(), 5u);
  const double Middles[] = {5.2, 12.6, 18.6, 25.6};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(static_cast<double>(Stretches[i + 1].first) / Rate, Middles[i], 0.011) << i;
  EXPECT_NE(Result.Err.find("The start of piece 2 (Two) moves from 0:00:03.100 to 0:00:05.2"), std::string::npos)
      << Result.Err;

  const auto Narrow = RunSplit(Cutter("split " + Quoted(AlbumFixture("album_cbr.mp3")) + " --tracks " +
                                      Quoted(Dir / "off.txt") + " --snap-to-silence 0.5 --dry-run"));
  ASSERT_EQ(Narrow.ExitCode, 0) << Narrow.Err;
  EXPECT_NE(Narrow.Err.find("The start of piece 2 (Two) stays at 0:00:03.100: no silence within 0:00:00.500"),
            std::string::npos)
      << Narrow.Err;
  EXPECT_NE(Narrow.Err.find("The start of piece 3 (Three) moves from 0:00:13.700 to 0:00:12.6"), std::string::npos)
      << Narrow.Err;
}

// Pieces that leave audio out (silence trimmed but for a little, a
// dropped pregap, a list with gaps) play exactly the stretch the plan
// gives them.
TEST(SplitTuning, PiecesThatLeaveAudioOutPlayExactlyTheirStretch)
{
  TTempDir Inputs;
  WriteText(Inputs / "pregap.cue", "FILE \"album.mp3\" MP3\n  TRACK 01 AUDIO\n    INDEX 01 00:02:00\n"
                                   "  TRACK 02 AUDIO\n    INDEX 01 00:06:30\n");
  WriteText(Inputs / "gaps.txt", "0:00 - 0:03 A\n0:06.4 - 0:10 B\n0:13.8 C\n");
  const struct {
    std::string Arguments;
    size_t Pieces;
  } Cases[] = {
      {"--at-silences --trim-silence --keep-silence 0.5", 5},
      {"--cue " + Quoted(Inputs / "pregap.cue") + " --pregap drop", 2},
      {"--tracks " + Quoted(Inputs / "gaps.txt"), 3},
  };
  const std::string Source = AlbumFixture("album_vbr.mp3");
  const auto& Whole = DecodedSource(TDecoder::Ffmpeg, Source);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    TTempDir Dir;
    const auto Result = RunSplit(Cutter("split " + Quoted(Source) + " " + Case.Arguments + " --name '{n}' --out " +
                                        Quoted(Dir / "pieces") + " --tracks-out " + Quoted(Dir / "plan.txt")));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    const auto Stretches = PlannedStretches(Dir / "plan.txt", static_cast<int64_t>(Whole.size()) / Channels);
    ASSERT_EQ(Stretches.size(), Case.Pieces);
    for (size_t i = 0; i < Stretches.size(); ++i) {
      const auto [Start, End] = Stretches[i];
      const std::vector<int16_t> Expected(Whole.begin() + Start * Channels, Whole.begin() + End * Channels);
      const std::string Piece = (Dir.Path() / "pieces" / (std::to_string(i + 1) + ".mp3")).string();
      EXPECT_EQ(Mismatches(Decoded(TDecoder::Ffmpeg, Piece), Expected, 0), 0u) << Piece;
    }
    if (Case.Pieces == 5) {
      // The first tone (4.0 s) with half a second of the pause behind it.
      EXPECT_NEAR(static_cast<double>(Stretches[0].second - Stretches[0].first) / Rate, 4.5, 0.02);
    }
  }
}

// The closing note's third example: a silence split tuned on the dry run,
// saved as a cue sheet, and used again for the pieces.
TEST(SplitTuning, ATunedSilenceSplitIsSavedAsACueSheetAndUsedAgain)
{
  TTempDir Dir;
  const std::string Source = AlbumFixture("album_vbr.mp3");
  const auto Tuned = RunSplit(Cutter("split " + Quoted(Source) + " --at-silences --min-silence 1.5 --threshold -45" +
                                     " --dry-run --cue-out " + Quoted(Dir / "show.cue") + " --tracks-out " +
                                     Quoted(Dir / "show.txt")));
  ASSERT_EQ(Tuned.ExitCode, 0) << Tuned.Err;
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"show.cue", "show.txt"}));
  EXPECT_NE(Tuned.Out.find("5  0:00:25.6"), std::string::npos) << Tuned.Out;
  EXPECT_NE(Tuned.Err.find("Wrote " + Dir / "show.cue"), std::string::npos) << Tuned.Err;
  // The sheet names the source as players find it from the sheet's folder.
  const std::string Sheet = TextOf(Dir / "show.cue");
  const size_t Named = Sheet.find("FILE \"");
  ASSERT_NE(Named, std::string::npos) << Sheet;
  const std::string Seen = Sheet.substr(Named + 6, Sheet.find('"', Named + 6) - Named - 6);
  EXPECT_TRUE(std::filesystem::equivalent(Dir.Path() / Seen, Source)) << Sheet;

  const auto Reused = RunSplit(Cutter("split " + Quoted(Source) + " --cue " + Quoted(Dir / "show.cue") + " --out " +
                                      Quoted(Dir / "pieces") + " --name '{n}'"));
  ASSERT_EQ(Reused.ExitCode, 0) << Reused.Err;
  EXPECT_EQ(Reused.Err.find("warning"), std::string::npos) << Reused.Err;
  const auto Exact = PlannedStretches(Dir / "show.txt", Rate * 306 / 10);
  ASSERT_EQ(Exact.size(), 5u);
  for (size_t i = 0; i < Exact.size(); ++i) {
    const std::string Piece = (Dir.Path() / "pieces" / (std::to_string(i + 1) + ".mp3")).string();
    const auto Length = static_cast<int64_t>(Decoded(TDecoder::Ffmpeg, Piece).size()) / Channels;
    EXPECT_NEAR(Length, Exact[i].second - Exact[i].first, 588) << Piece;  // two halves of a CD frame
  }
}

// Every kind of split gives its pieces the source's artist, album, year and
// genre, under their own title and number; --tags copies the whole tag, but
// not the source's chapters, whose times are not the piece's.
TEST(SplitTuning, PiecesCarryTheSourcesTags)
{
  const std::string Source = AlbumFixture("album_chapters.mp3");
  const struct {
    std::string Arguments;
    const char* Name;
    const char* Title;
    const char* Track;
  } Cases[] = {
      {"--count 2", "album_chapters 2.mp3", "", "2/2"},
      {"--chapters", "album_chapters 3 Tre.mp3", "Tre", "3/5"},
      {"--at-silences --tags", "album_chapters 2.mp3", "", "2/5"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    TTempDir Dir;
    const auto Result =
        RunSplit(Cutter("split " + Quoted(Source) + " " + Case.Arguments + " --out " + Quoted(Dir.Path())));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    auto Tags = ProbedTags(Dir / Case.Name);
    EXPECT_EQ(Tags["artist"], "Tone Quintet");
    EXPECT_EQ(Tags["album"], "Glides & Pauses");
    EXPECT_EQ(Tags["date"], "2021");
    EXPECT_EQ(Tags["genre"], "Ambient");
    EXPECT_EQ(Tags["title"], Case.Title);
    EXPECT_EQ(Tags["track"], Case.Track);
    const auto Chapters = RunSplit("ffprobe -v error -show_chapters " + Quoted(Dir / Case.Name));
    EXPECT_EQ(Chapters.Out, "");
  }
}

// {artist}/{album}/... makes folders inside --out, each part cleaned; the
// playlist lists the pieces in order, and played in its order they are
// the source.
TEST(SplitTuning, NamesMakeFoldersAndAPlaylistListsThePieces)
{
  TTempDir Dir;
  const std::string Source = AlbumFixture("album_chapters.mp3");
  const auto Result = RunSplit(Cutter("split " + Quoted(Source) + " --chapters --playlist --out " + Quoted(Dir.Path()) +
                                      " --name '{artist}/{album}/{n} {title}'"));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  EXPECT_EQ(Dir.Files(), (std::vector<std::string>{"Tone Quintet", "album_chapters.m3u8"}));
  const std::string Folder = "Tone Quintet/Glides & Pauses/";
  const std::string Playlist = TextOf(Dir / "album_chapters.m3u8");
  EXPECT_TRUE(Playlist.starts_with("#EXTM3U\n#EXTINF:6,Tone Quintet - \u00dcberture\n" + Folder +
                                   "1 \u00dcberture.mp3\n#EXTINF:7,"))
      << Playlist;
  std::vector<int16_t> Played;
  std::istringstream Lines(Playlist);
  size_t Entries = 0;
  for (std::string Line; std::getline(Lines, Line);) {
    if (Line.starts_with("#"))
      continue;
    const auto Samples = Decoded(TDecoder::Ffmpeg, Dir / Line);
    Played.insert(Played.end(), Samples.begin(), Samples.end());
    ++Entries;
  }
  EXPECT_EQ(Entries, 5u);
  EXPECT_EQ(Mismatches(Played, DecodedSource(TDecoder::Ffmpeg, Source), 0), 0u);

  // A folder of a name that is a link could lead out of --out: refused.
  TTempDir Outside, Linked;
  std::filesystem::create_symlink(Outside.Path(), Linked.Path() / "Tone Quintet");
  const auto Refused = RunSplit(
      Cutter("split " + Quoted(Source) + " --chapters --out " + Quoted(Linked.Path()) + " --name '{artist}/{n}'"));
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_NE(Refused.Err.find("Tone Quintet\" is a symbolic link; the pieces stay inside --out"), std::string::npos)
      << Refused.Err;
  EXPECT_TRUE(Outside.Files().empty());
}

TEST(SplitTuning, TheDryRunShowsThePregap)
{
  TTempDir Dir;
  WriteText(Dir / "late.cue", "FILE \"album.mp3\" MP3\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:02:00\n"
                              "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:06:30\n");
  const struct {
    const char* Mode;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"first",
       {"1  0:00:00.000  0:00:06.400  0:00:06.400  album_vbr 1 One.mp3  One",
        "Pregap 0:00:00.000 to 0:00:02.000, before track 1: joined to piece 1 (--pregap first)"}},
      {"own",
       {"0  0:00:00.000  0:00:02.000  0:00:02.000  album_vbr 0.mp3", "1  0:00:02.000  0:00:06.400",
        "2  0:00:06.400  0:00:30.600", "piece 0, a piece of its own (--pregap own)"}},
      {"drop", {"1  0:00:02.000  0:00:06.400", "left out (--pregap drop)"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Mode);
    const auto Result = RunSplit(Cutter("split " + Quoted(AlbumFixture("album_vbr.mp3")) + " --cue " +
                                        Quoted(Dir / "late.cue") + " --dry-run --pregap " + Case.Mode));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    for (const auto& Line : Case.Lines)
      EXPECT_NE(Result.Out.find(Line), std::string::npos) << Line << " in\n" << Result.Out;
  }
}

}  // namespace
