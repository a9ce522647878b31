// Chapters in and out, end to end: a split at a file's chapters (ffmpeg's
// and ours) is the split at the same times; a file marked with chapters is
// read back by ffprobe and mutagen as it was marked, and its audio is the
// source's byte for byte; in place it is replaced whole or not at all.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include "decoding.h"
#include "mp3cut.h"
#include "testtools.h"

using trimbrook::TMp3Source;

namespace {

// The common form into which both outside readers' results are put, so that one expected list
// serves for ffprobe and mutagen alike. Times are in milliseconds, and two chapters are equal only
// if both times and the title agree.
struct TReadChapter {
  int64_t StartMs = 0, EndMs = 0;
  std::string Title;
  bool operator==(const TReadChapter&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print the chapters
// when a comparison fails, instead of their raw bytes.
std::ostream& operator<<(std::ostream& Stream, const TReadChapter& Chapter)
{
  return Stream << Chapter.StartMs << "-" << Chapter.EndMs << " " << Chapter.Title;
}

void WriteText(const std::string& Path, const std::string& Text)
{
  std::ofstream(Path, std::ios::binary) << Text;
}

std::vector<std::string> LinesOf(const std::string& Text)
{
  std::vector<std::string> Lines;
  std::istringstream Stream(Text);
  for (std::string Line; std::getline(Stream, Line);)
    Lines.push_back(Line);
  return Lines;
}

// Splits at each separator and keeps empty fields, so that a field's index always means the same
// column.
std::vector<std::string> Fields(const std::string& Line, char Separator)
{
  std::vector<std::string> Result;
  std::istringstream Stream(Line);
  for (std::string Field; std::getline(Stream, Field, Separator);)
    Result.push_back(Field);
  // getline reports no field after a separator that ends the line. A mutagen line for a chapter
  // without a title ends in a tab and would give four fields, and reading the title at index 4
  // would throw; this adds the empty fifth.
  if (!Line.empty() && Line.back() == Separator)
    Result.emplace_back();
  return Result;
}

std::vector<TReadChapter> FfprobeChapters(const std::string& Path)
{
  // The start and end entries are whole numbers in the chapter's time base, which is milliseconds
  // for ID3v2 chapters, so they need no conversion.
  const auto Result =
      RunSplit("ffprobe -v error -show_entries chapter=start,end:chapter_tags=title -of csv=p=0 " + Quoted(Path));
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  std::vector<TReadChapter> Chapters;
  for (const auto& Line : LinesOf(Result.Out)) {
    const auto Parts = Fields(Line, ',');
    // The title column is absent when a chapter has none. Fields are cut at every comma, so titles
    // checked this way must not contain one.
    Chapters.push_back({std::stoll(Parts.at(0)), std::stoll(Parts.at(1)), Parts.size() > 2 ? Parts[2] : ""});
  }
  return Chapters;
}

// The tag as mutagen, the established reader of ID3v2 in Python, reads it:
// its version, its one top-level table, ordered, and the chapters in it.
struct TMutagenTag {
  int Version = 0;
  bool OneOrderedTable = false;
  std::vector<TReadChapter> Chapters;
  std::vector<std::pair<int64_t, int64_t>> Offsets;
};

// Runs a small Python script from a temporary folder. It prints one line with the version and the
// table's state, then one tab-separated line per chapter in the table's order. A table entry
// without its chapter frame, or a tag without a top-level table, raises an error in Python and
// shows up here as a non-zero exit code.
TMutagenTag MutagenTag(const std::string& Path)
{
  TTempDir Dir;
  WriteText(Dir / "read.py", R"(import sys
import mutagen.id3 as id3
tag = id3.ID3(sys.argv[1])
tables = [t for t in tag.getall('CTOC') if t.flags & id3.CTOCFlags.TOP_LEVEL]
print(tag.version[1], int(len(tables) == 1 and bool(tables[0].flags & id3.CTOCFlags.ORDERED)))
for name in tables[0].child_element_ids:
    chapter = tag['CHAP:' + name]
    title = chapter.sub_frames['TIT2'].text[0] if 'TIT2' in chapter.sub_frames else ''
    print(chapter.start_time, chapter.end_time, chapter.start_offset, chapter.end_offset, title, sep='\t')
)");
  const auto Result = RunSplit("/usr/bin/python3 " + Quoted(Dir / "read.py") + " " + Quoted(Path));
  EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
  TMutagenTag Tag;
  const auto Lines = LinesOf(Result.Out);
  // A script that failed at once has printed nothing; the default tag then fails the caller's
  // comparisons instead of an access past the end of the list.
  if (Lines.empty())
    return Tag;
  // The first line reads like "4 1": stoi stops at the space and gives the 4 of ID3v2.4, and the
  // ending 1 stands for a single top-level table that is ordered.
  Tag.Version = std::stoi(Lines[0]);
  Tag.OneOrderedTable = Lines[0].ends_with(" 1");
  for (size_t i = 1; i < Lines.size(); ++i) {
    const auto Parts = Fields(Lines[i], '\t');
    Tag.Chapters.push_back({std::stoll(Parts.at(0)), std::stoll(Parts.at(1)), Parts.at(4)});
    Tag.Offsets.emplace_back(std::stoll(Parts.at(2)), std::stoll(Parts.at(3)));
  }
  return Tag;
}

// The bytes behind the file's leading ID3v2 tags.
std::vector<uint8_t> BehindTheTags(const std::string& Path)
{
  const TMp3Source Source(Path);
  const auto Bytes = ReadAll(Path);
  return {Bytes.begin() + Source.TagsEnd(), Bytes.end()};
}

// The chapters and the track list name the same times, so both ways of splitting must give the
// same file names and the same bytes. One source comes with its chapters; the other gets them here
// from our own command, which also shows that we can read what we write.
TEST(Chapters, SplitAtTheChaptersIsSplitAtTheSameTimes)
{
  TTempDir Made;
  const auto Marked = RunSplit(Cutter("chapters " + Quoted(AlbumFixture("album_vbr.mp3")) + " --tracks " +
                                      Quoted(AlbumFixture("album.tracks")) + " --out " + Quoted(Made / "ours.mp3")));
  ASSERT_EQ(Marked.ExitCode, 0) << Marked.Err;
  for (const std::string& Source : {AlbumFixture("album_chapters.mp3"), Made / "ours.mp3"}) {
    SCOPED_TRACE(Source);
    TTempDir AtChapters, AtTimes;
    const auto Split = RunSplit(Cutter("split " + Quoted(Source) + " --chapters --out " + Quoted(AtChapters.Path())));
    ASSERT_EQ(Split.ExitCode, 0) << Split.Err;
    EXPECT_EQ(Split.Err.find("warning"), std::string::npos) << Split.Err;
    const auto ByTimes = RunSplit(Cutter("split " + Quoted(Source) + " --tracks " +
                                         Quoted(AlbumFixture("album.tracks")) + " --out " + Quoted(AtTimes.Path())));
    ASSERT_EQ(ByTimes.ExitCode, 0) << ByTimes.Err;
    // Two empty folders would also compare equal, so the number of pieces is checked first.
    ASSERT_EQ(AtChapters.Files().size(), 5u);
    EXPECT_EQ(AtChapters.Files(), AtTimes.Files());
    for (const auto& Name : AtChapters.Files())
      EXPECT_EQ(ReadAll(AtChapters / Name), ReadAll(AtTimes / Name)) << Name;
  }
}

TEST(Chapters, AMarkedFileIsReadBackAsMarked)
{
  TTempDir Dir;
  const std::string Source = AlbumFixture("album_chapters.mp3");
  WriteText(Dir / "chapters.txt", "0:00 Opening\n0:06.4 Zweiter Teil \u2013 \u00dc\n0:19.8 Schluss\n");
  // The list gives only starts. Each chapter ends where the next begins, so "0:06.4" is both the
  // end of the first and the start of the second at 6400 ms, and the last one runs to the end of
  // the audio at 30600 ms.
  const std::vector<TReadChapter> Expected{
      {0, 6400, "Opening"}, {6400, 19800, "Zweiter Teil \u2013 \u00dc"}, {19800, 30600, "Schluss"}};
  // Version 2.4 is what comes without an option. The source already has five chapters, so each
  // round also shows that the new ones replace the old instead of joining them.
  for (const auto& [Version, Option] : {std::pair{4, ""}, std::pair{3, " --id3v23"}}) {
    SCOPED_TRACE(Version);
    const std::string Marked = Dir / ("marked" + std::to_string(Version) + ".mp3");
    const auto Result = RunSplit(Cutter("chapters " + Quoted(Source) + " --tracks " + Quoted(Dir / "chapters.txt") +
                                        " --out " + Quoted(Marked) + Option));
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    EXPECT_NE(Result.Err.find("with 3 chapters (in place of 5)"), std::string::npos) << Result.Err;

    EXPECT_EQ(FfprobeChapters(Marked), Expected);
    const TMutagenTag Tag = MutagenTag(Marked);
    EXPECT_EQ(Tag.Version, Version);
    EXPECT_TRUE(Tag.OneOrderedTable);
    EXPECT_EQ(Tag.Chapters, Expected);
    EXPECT_EQ(BehindTheTags(Marked), BehindTheTags(Source));
    auto Tags = ProbedTags(Marked);
    for (const char* Key : {"artist", "album", "date", "genre"})
      EXPECT_EQ(Tags[Key], ProbedTags(Source)[Key]) << Key;

    // Each chapter points at the frames it starts and ends with, counted
    // from the start of the marked file.
    const TMp3Source Read(Marked);
    const auto Bytes = ReadAll(Marked);
    // Walks the marked file itself, because the new tag moves the audio and offsets taken from the
    // source would not fit.
    const auto Frames = WalkFrames(Bytes, Read.AudioStart(), static_cast<int64_t>(Bytes.size()));
    const std::set<int64_t> Starts(Frames.Offsets.begin(), Frames.Offsets.end());
    ASSERT_EQ(Tag.Offsets.size(), 3u);
    // Index 0 is the header frame, which carries no sound, so the first chapter has to point at
    // the frame after it.
    EXPECT_EQ(Tag.Offsets.front().first, Frames.Offsets.at(1)) << "the first frame behind the header frame";
    EXPECT_EQ(Tag.Offsets.back().second, Frames.End);
    for (const auto& [Begin, End] : Tag.Offsets) {
      EXPECT_TRUE(Starts.contains(Begin)) << Begin;
      // An end is the start of the following frame, except for the last chapter, whose end lies
      // behind the last frame, where no frame starts.
      EXPECT_TRUE(Starts.contains(End) || End == Frames.End) << End;
    }
  }
}

// Gives the environment settings to put before a command, so the fault reaches that command and
// not the test. AddressSanitizer refuses to start when another library is preloaded ahead of it,
// hence verify_asan_link_order=0; options already set are kept, and the colon is added only if
// there are some.
std::string WithFault(const std::string& Fault, const std::filesystem::path& Folder)
{
  return "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD=" +
         ShellQuoted(TRIMBROOK_FAULT_INJECTOR) + " TRIMBROOK_TEST_FAULT=" + ShellQuoted(Fault) +
         " TRIMBROOK_TEST_FAULT_DIR=" + Quoted(Folder) + " ";
}

// In place the file is replaced in one step, or left as it was; --remove
// takes the chapters out again, and a file without them is left alone.
TEST(Chapters, InPlaceTheFileIsReplacedWholeOrLeftAsItWas)
{
  TTempDir Dir;
  const std::string Book = Dir / "book.mp3";
  std::filesystem::copy_file(AlbumFixture("album_cbr.mp3"), Book);
  // The whole copy serves as the expected audio, which works because this fixture has no ID3v2 tag
  // in front.
  const auto Audio = ReadAll(Book);
  const auto Marked = RunSplit(Cutter("chapters " + Quoted(Book) + " --count 3 --in-place"));
  ASSERT_EQ(Marked.ExitCode, 0) << Marked.Err;
  EXPECT_EQ(FfprobeChapters(Book).size(), 3u);
  EXPECT_EQ(BehindTheTags(Book), Audio);
  // The book alone in the folder shows that no temporary file was left behind.
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"book.mp3"});

  const auto Before = ReadAll(Book);
  // The plan differs from the three chapters already there, so a file that was replaced in spite
  // of the failed write would not match the bytes read before.
  const auto Failed =
      RunSplit(WithFault("write 1 ENOSPC", Dir.Path()) + Cutter("chapters " + Quoted(Book) + " --every 5 --in-place"));
  EXPECT_EQ(Failed.ExitCode, 1);
  EXPECT_NE(Failed.Err.find("No space left on device"), std::string::npos) << Failed.Err;
  EXPECT_EQ(ReadAll(Book), Before);
  EXPECT_EQ(Dir.Files(), std::vector<std::string>{"book.mp3"});

  const auto Removed = RunSplit(Cutter("chapters " + Quoted(Book) + " --remove --in-place"));
  ASSERT_EQ(Removed.ExitCode, 0) << Removed.Err;
  EXPECT_NE(Removed.Err.find("without chapters (3 taken out)"), std::string::npos) << Removed.Err;
  EXPECT_TRUE(FfprobeChapters(Book).empty());
  EXPECT_EQ(BehindTheTags(Book), Audio);
  const auto Unmarked = ReadAll(Book);
  // Removing what is not there succeeds, and the file must keep its bytes.
  const auto Again = RunSplit(Cutter("chapters " + Quoted(Book) + " --remove --in-place"));
  EXPECT_EQ(Again.ExitCode, 0) << Again.Err;
  EXPECT_NE(Again.Err.find("has no chapters; it was left as it was"), std::string::npos) << Again.Err;
  EXPECT_EQ(ReadAll(Book), Unmarked);
}

TEST(Chapters, RequestsThatCannotBeFollowedWriteNothing)
{
  TTempDir Dir;
  WriteText(Dir / "taken.mp3", "there before");
  const std::string Source = Quoted(AlbumFixture("album_cbr.mp3"));
  const std::string Out = " --out " + Quoted(Dir / "marked.mp3");
  // Options that do not go together end with 2; what only the files reveal, such as no chapters or
  // a taken output name, ends with 1. The last case shows that even --overwrite does not allow the
  // source as the output.
  const struct {
    std::string Arguments;
    int ExitCode;
    std::string Message;
  } Cases[] = {
      {"split " + Source + " --chapters --out " + Quoted(Dir.Path()), 1,
       "album_cbr.mp3\" has no chapters (no ID3v2 CHAP frame) to split at; nothing was written"},
      {"chapters " + Source + " --count 2", 2, "chapters needs one of --out MARKED.mp3 and --in-place"},
      {"chapters " + Source + " --count 2 --in-place" + Out, 2, "excludes"},
      {"chapters " + Source + Out, 2, "chapters needs one of --cue, --tracks, --every, --count, --at-silences"},
      {"chapters " + Source + " --remove --count 2" + Out, 2, "--remove takes the chapters out; it plans none"},
      {"chapters " + Source + " --count 2 --out " + Quoted(Dir / "taken.mp3"), 1,
       "taken.mp3\" already exists; nothing was written (--overwrite replaces it, or choose another --out"},
      {"chapters " + Source + " --count 2 --overwrite --out " + Source, 1, "It is the file being cut"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments);
    const auto Result = RunSplit(Cutter(Case.Arguments));
    EXPECT_EQ(Result.ExitCode, Case.ExitCode);
    EXPECT_NE(Result.Err.find(Case.Message), std::string::npos) << Result.Err;
    // The folder must hold just the file put there at the start, so neither an output nor a
    // temporary file may appear.
    EXPECT_EQ(Dir.Files(), std::vector<std::string>{"taken.mp3"});
  }
}

// Chapters as careless tools leave them: a gap, an empty one, an overlap,
// one past the end. Each is named by its element ID, and the pieces still
// play the source in a row.
TEST(Chapters, OddChaptersAreNamedAndThePiecesStillJoin)
{
  TagLib::ID3v2::Tag Tag;
  // With no table the chapters go by time, so c4 (13000) comes before c3 (13800), which is empty
  // and dropped. The pieces are c1 from 0 to 8000 ms with the gap joined to it, c2 to 13000 where
  // c4 starts, c4 to 26800, and c5 to the end of the audio.
  const struct {
    const char* Id;
    unsigned Start, End;
  } Chapters[] = {
      {"c1", 0, 6400}, {"c2", 8000, 13800}, {"c3", 13800, 13800}, {"c4", 13000, 26800}, {"c5", 26800, 31000}};
  for (const auto& Chapter : Chapters) {
    TagLib::ID3v2::FrameList Title;
    auto* Text = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
    Text->setText(Chapter.Id);
    Title.append(Text);
    Tag.addFrame(
        new TagLib::ID3v2::ChapterFrame(Chapter.Id, Chapter.Start, Chapter.End, 0xFFFFFFFF, 0xFFFFFFFF, Title));
  }
  TTempDir Dir;
  const auto Rendered = Tag.render();
  auto Bytes = std::vector<uint8_t>(Rendered.begin(), Rendered.end());
  const auto Audio = ReadAll(AlbumFixture("album_cbr.mp3"));
  Bytes.insert(Bytes.end(), Audio.begin(), Audio.end());
  WriteAll(Dir / "odd.mp3", Bytes);

  const auto Result = RunSplit(Cutter("split " + Quoted(Dir / "odd.mp3") + " --chapters --out " +
                                      Quoted(Dir / "pieces") + " --name '{n} {title}'"));
  ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
  for (const char* Said : {"the gap between chapter \"c1\" (c1) and chapter \"c2\" (c2) (0:00:06.400 to 0:00:08.000)",
                           "chapter \"c2\" (c2) and chapter \"c4\" (c4) overlap", "chapter \"c3\" (c3) is empty",
                           "chapter \"c5\" (c5) ends at 0:00:31.000, past the end of the audio"})
    EXPECT_NE(Result.Err.find(Said), std::string::npos) << Said << " in\n" << Result.Err;
  std::vector<std::string> Pieces;
  // The numbers count pieces, not chapters: c3 makes no piece, so c4 is the third.
  for (const char* Name : {"1 c1.mp3", "2 c2.mp3", "3 c4.mp3", "4 c5.mp3"})
    Pieces.push_back((Dir.Path() / "pieces" / Name).string());
  std::vector<int16_t> Played;
  for (const auto& Piece : Pieces) {
    // Each piece is decoded on its own and the samples are put end to end. Equality with the
    // decoded source means that no sample is lost, repeated or changed at a join.
    const auto Samples = Decoded(TDecoder::Ffmpeg, Piece);
    Played.insert(Played.end(), Samples.begin(), Samples.end());
  }
  EXPECT_EQ(Mismatches(Played, DecodedSource(TDecoder::Ffmpeg, AlbumFixture("album_cbr.mp3")), 0), 0u);
}

}  // namespace
