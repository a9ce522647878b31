// The chapters of a tag, and the plan a split at them makes: the order the
// table of contents gives, and what is settled where chapters overlap,
// leave gaps, are empty or lie past the end.
#include <gtest/gtest.h>

#include <cmath>
#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

#include "chapterplan.h"

namespace {

constexpr int32_t Rate = 44100;

// Stands in for the clock of a real file, so the plans need no audio. A time goes to the nearest
// sample with halves rounded up: 0.005 s times 44100 is 220.5, which gives sample 221.
TSourceClock ClockOf(int64_t SampleCount)
{
  return {Rate, SampleCount, [](double Seconds) { return std::llround(Seconds * Rate); }};
}

TagLib::ByteVector Id(const char* Text)
{
  return TagLib::ByteVector(Text);
}

struct TFrameSpec {
  const char* Id;
  unsigned StartMs, EndMs;
  const char* Title;
};

// A tag with the chapters, and the tables of contents given as
// (ID, top level, ordered, children).
struct TTableSpec {
  const char* Id;
  bool TopLevel, Ordered;
  std::vector<const char*> Children;
};

// Builds the tag in memory and returns its rendered bytes, with the tables in front of the
// chapters. The frames are made with new and never deleted here, because the tag owns what
// addFrame takes and the chapter frame owns its embedded title.
std::vector<uint8_t> TagWith(const std::vector<TFrameSpec>& Chapters, const std::vector<TTableSpec>& Tables)
{
  TagLib::ID3v2::Tag Tag;
  for (const auto& Wanted : Tables) {
    TagLib::ByteVectorList Children;
    for (const char* Child : Wanted.Children)
      Children.append(Id(Child));
    auto* Table = new TagLib::ID3v2::TableOfContentsFrame(Id(Wanted.Id), Children);
    Table->setIsTopLevel(Wanted.TopLevel);
    Table->setIsOrdered(Wanted.Ordered);
    Tag.addFrame(Table);
  }
  for (const auto& Wanted : Chapters) {
    TagLib::ID3v2::FrameList Embedded;
    auto* Title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
    Title->setText(TagLib::String(Wanted.Title, TagLib::String::UTF8));
    Embedded.append(Title);
    // Offsets with all bits set mean in ID3v2 that no byte position is given, so the times in
    // milliseconds count.
    Tag.addFrame(
        new TagLib::ID3v2::ChapterFrame(Id(Wanted.Id), Wanted.StartMs, Wanted.EndMs, 0xFFFFFFFF, 0xFFFFFFFF, Embedded));
  }
  const auto Data = Tag.render();
  return {Data.begin(), Data.end()};
}

std::vector<std::string> IdsOf(const TChapterList& List)
{
  std::vector<std::string> Ids;
  for (const auto& Chapter : List.Chapters)
    Ids.push_back(Chapter.Id);
  return Ids;
}

// Stored neither by time nor by ID, so that a result in the frames' own order, c, a, b, cannot
// pass for one sorted by time. The German title tells the chapters' texts apart.
const std::vector<TFrameSpec> Three{
    {"c", 20000, 30000, "Third"}, {"a", 0, 10000, "First"}, {"b", 10000, 20000, "Zweite"}};

// Only an ordered top-level table decides the order; with no table, or an unordered one, the start
// times do. A table inside another is unfolded at its place. The table that lists itself yields b
// and c once each and a note, so the walk has to end there.
TEST(ChapterPlan, ChaptersComeInTheTablesOrderElseByTime)
{
  const struct {
    const char* Name;
    std::vector<TTableSpec> Tables;
    std::vector<std::string> Ids;
    std::vector<std::string> Notes;  // parts of them
  } Cases[] = {
      {"no table", {}, {"a", "b", "c"}, {}},
      {"an unordered table", {{"toc", true, false, {"c", "b", "a"}}}, {"a", "b", "c"}, {}},
      {"an ordered table", {{"toc", true, true, {"b", "a", "c"}}}, {"b", "a", "c"}, {}},
      {"a table within the table",
       {{"toc", true, true, {"a", "part"}}, {"part", false, true, {"b", "c"}}},
       {"a", "b", "c"},
       {}},
      {"entries that name nothing, twice, or leave one out",
       {{"toc", true, true, {"a", "x", "a", "c"}}},
       {"a", "c"},
       {"names \"x\", which is no chapter", "\"a\" is listed twice", "chapter \"b\" is in no table of contents"}},
      {"a table that contains itself",
       {{"toc", true, true, {"a", "loop"}}, {"loop", false, true, {"b", "loop", "c"}}},
       {"a", "b", "c"},
       {"\"loop\" contains itself"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TChapterList List = ChapterListOfTag(TagWith(Three, Case.Tables));
    EXPECT_EQ(IdsOf(List), Case.Ids);
    // Stops this test when the counts differ, since the loop below uses one index for both lists.
    ASSERT_EQ(List.Notes.size(), Case.Notes.size());
    for (size_t i = 0; i < Case.Notes.size(); ++i)
      EXPECT_NE(List.Notes[i].find(Case.Notes[i]), std::string::npos) << List.Notes[i];
  }
  // Without a table the chapters are sorted by time, so b, which starts at 10000 ms, comes second
  // although its frame is last in the tag.
  EXPECT_EQ(ChapterListOfTag(TagWith(Three, {})).Chapters[1].Title, "Zweite");
  // No bytes at all count as a tag without chapters, not as an error.
  EXPECT_TRUE(ChapterListOfTag({}).Chapters.empty());
}

// Every piece from its chapter's start to the next one's, whatever the
// chapters leave unclear, and each thing settled named by its element ID.
TEST(ChapterPlan, PiecesPlayTheAudioInARowAndSayWhatWasSettled)
{
  const int64_t S = Rate;  // a second
  // The audio is 30 s long in each case. A piece runs to the start of the next chapter that is
  // kept, whatever its own chapter's end says. Where b (10 to 20 s) and c (10 to 30 s) start
  // together, b would end where it starts, so it is dropped with a note and c makes the piece from
  // 10 to 30 s. Where b claims 31 s and c starts at 29 s, b ends at 29 s and c is stretched to 30
  // s.
  const struct {
    const char* Name;
    std::vector<TChapter> Chapters;
    std::vector<std::pair<int64_t, int64_t>> Pieces;
    std::vector<std::string> Notes;
  } Cases[] = {
      {"in a row", {{"a", 0, 10000, "A"}, {"b", 10000, 30000, "B"}}, {{0, 10 * S}, {10 * S, 30 * S}}, {}},
      {"a gap joins the chapter before",
       {{"a", 0, 8000, "A"}, {"b", 10000, 30000, ""}},
       {{0, 10 * S}, {10 * S, 30 * S}},
       {"the gap between chapter \"a\" (A) and chapter \"b\" (0:00:08.000 to 0:00:10.000) joins chapter \"a\""}},
      {"overlapping, the first ends where the second starts",
       {{"a", 0, 12000, "A"}, {"b", 10000, 30000, "B"}},
       {{0, 10 * S}, {10 * S, 30 * S}},
       {"chapter \"a\" (A) and chapter \"b\" (B) overlap"}},
      {"an empty one is skipped",
       {{"a", 0, 10000, ""}, {"e", 10000, 10000, ""}, {"b", 10000, 30000, ""}},
       {{0, 10 * S}, {10 * S, 30 * S}},
       {"chapter \"e\" is empty"}},
      {"two that start together",
       {{"a", 0, 10000, ""}, {"b", 10000, 20000, ""}, {"c", 10000, 30000, ""}},
       {{0, 10 * S}, {10 * S, 30 * S}},
       {"overlap", "chapter \"b\" is left empty"}},
      {"the end past the end of the audio, the audio after the last",
       {{"a", 0, 10000, ""}, {"b", 10000, 31000, ""}, {"c", 29000, 29500, ""}},
       {{0, 10 * S}, {10 * S, 29 * S}, {29 * S, 30 * S}},
       {"chapter \"b\" ends at 0:00:31.000, past the end", "overlap", "the audio after the last chapter"}},
      {"the audio before the first is left to the pregap", {{"a", 2000, 30000, ""}}, {{2 * S, 30 * S}}, {}},
      {"milliseconds to the nearest sample",
       {{"a", 0, 5, ""}, {"b", 5, 30000, ""}},
       {{0, 221}, {221, 30 * S}},  // 5 ms are 220.5 samples
       {}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::vector<std::string> Notes;
    // The false says that the order does not come from a table of contents. The refused list below
    // uses true for a table that puts b before the earlier a.
    const auto Plan = PlanFromChapters({Case.Chapters, false, {}}, "book.mp3", ClockOf(30 * S), Notes);
    std::vector<std::pair<int64_t, int64_t>> Pieces;
    for (const auto& Piece : Plan.Pieces)
      Pieces.emplace_back(Piece.Start, Piece.End);
    EXPECT_EQ(Pieces, Case.Pieces);
    ASSERT_EQ(Notes.size(), Case.Notes.size());
    for (size_t i = 0; i < Notes.size(); ++i)
      EXPECT_NE(Notes[i].find(Case.Notes[i]), std::string::npos) << Notes[i];
  }

  // Chapters that leave no sensible split throw instead of being settled with a note. The limit at
  // the end is exact: a chapter that starts at 30000 ms in 30 s of audio has nothing to play and
  // is refused.
  const struct {
    TChapterList List;
    const char* Message;
  } Refused[] = {
      {{{}, false, {}}, "\"book.mp3\" has no chapters (no ID3v2 CHAP frame) to split at"},
      {{{{"a", 0, 10000, ""}, {"far", 30000, 40000, ""}}, false, {}},
       "chapter \"far\" starts at 0:00:30.000, at or past the end of the audio (0:00:30.000)"},
      {{{{"b", 10000, 20000, ""}, {"a", 0, 10000, ""}}, true, {}},
       "chapter \"a\" starts at 0:00:00.000, before chapter \"b\", which the table of contents puts in front of it"},
      {{{{"e", 5000, 5000, ""}}, false, {}}, "every chapter is empty"},
  };
  for (const auto& Case : Refused) {
    SCOPED_TRACE(Case.Message);
    std::vector<std::string> Notes;
    try {
      PlanFromChapters(Case.List, "book.mp3", ClockOf(30 * S), Notes);
      // Reached only if the plan was made after all, which has to fail the test.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
      EXPECT_NE(std::string(Error.what()).find("nothing was written"), std::string::npos) << Error.what();
    }
  }
}

}  // namespace
