// File names from the name template.
#include <gtest/gtest.h>

#include "names.h"

namespace {

// An empty field takes a separator with it: with only number and title set, "{n} - {artist} -
// {title}" gives "03 - Song" with one dash, and a leading "{artist} - " goes altogether. A name
// with nothing left in it becomes "_".
TEST(Names, TemplatesLeaveEmptyFieldsOut)
{
  // The fields are filled by position: number, title, artist, album, source. All are strings, so a
  // swapped pair would still compile.
  const TNameFields Full{"03", "Song", "Band", "Album", "rec"};
  const TNameFields NoTitle{"03", "", "", "Album", "rec"};
  const struct {
    const char* Template;
    // A reference is enough even for the temporaries in the list: brace initialisation of the
    // aggregate keeps them alive as long as Cases. Copied into a container, they would dangle.
    const TNameFields& Fields;
    const char* Name;
  } Cases[] = {
      {DefaultNameTemplate, Full, "rec 03 Song.mp3"},
      {DefaultNameTemplate, NoTitle, "rec 03.mp3"},
      {"{n} - {artist} - {title}", Full, "03 - Band - Song.mp3"},
      {"{n} - {artist} - {title}", TNameFields{"03", "Song", "", "", ""}, "03 - Song.mp3"},
      {"{artist} - {title}", TNameFields{"03", "Song", "", "", ""}, "Song.mp3"},
      {"{artist} - {album} - {title}", TNameFields{"03", "Song", "", "", ""}, "Song.mp3"},
      {"Part {n}", NoTitle, "Part 03.mp3"},
      {"Fixed", Full, "Fixed.mp3"},
      // A / of the template makes a folder, one of a field's value does not;
      // no part of the path can climb out of the output folder.
      {"{album}/{n}", Full, "Album/03.mp3"},
      {"{artist}/{album}/{n} {title}", TNameFields{"03", "a/b", "..", "", ""}, "_../_/03 a_b.mp3"},
      {"/{n}/../{title}", Full, "_/03/_../Song.mp3"},
      {"{title}", TNameFields{"1", "a/b\\c:d*e?f\"g<h>i|j\tk\x01l", "", "", ""}, "a_b_c_d_e_f_g_h_i_j k_l.mp3"},
      // a C1 control (CSI), and a no-break space that is no control
      {"{title}", TNameFields{"1", "a\u009b2Jb\u00a0c", "", "", ""}, "a_2Jb\u00a0c.mp3"},
      {"  {title}   {n}  ", TNameFields{"1", "x  y", "", "", ""}, "x y 1.mp3"},
      {"{title}", TNameFields{"1", "..", "", "", ""}, "_...mp3"},
      {"{title}", TNameFields{"1", "", "", "", ""}, "_.mp3"},
      {"{title}", TNameFields{"1", "Fj\u00e4rde \u00dcberture", "", "", ""}, "Fj\u00e4rde \u00dcberture.mp3"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Template);
    EXPECT_EQ(PieceFileName(Case.Template, Case.Fields), Case.Name);
  }
}

TEST(Names, OverlongNamesAreShortenedOnACharacterBoundary)
{
  std::string Title;
  for (int i = 0; i < 150; ++i)
    Title += "\u00e4";  // two bytes each
  // The one-byte "x" puts every two-byte character at an odd offset. The name keeps 1 + 198 = 199
  // bytes before the extension, that is 99 whole characters; a 200th byte would be half of the
  // next one.
  const std::string Name = PieceFileName("x{title}", TNameFields{"1", Title, "", "", ""});
  EXPECT_EQ(Name, "x" + Title.substr(0, 198) + ".mp3");
}

TEST(Names, UnknownFieldsAndOpenBracesAreRefused)
{
  EXPECT_NO_THROW(CheckNameTemplate("{n}{title}{artist}{album}{source} plain"));
  EXPECT_THROW(CheckNameTemplate("{n} {track}"), ENameTemplate);
  EXPECT_THROW(CheckNameTemplate("{n} {title"), ENameTemplate);
  EXPECT_THROW(CheckNameTemplate("{}"), ENameTemplate);
}

TEST(Names, NumbersArePaddedToTheCountsWidth)
{
  // The width is the digit count of the second argument: 14 pads 3 to "03", 120 pads 7 to "007".
  EXPECT_EQ(PieceNumber(3, 5), "3");
  EXPECT_EQ(PieceNumber(3, 14), "03");
  EXPECT_EQ(PieceNumber(14, 14), "14");
  EXPECT_EQ(PieceNumber(7, 120), "007");
  // Just the folder and the last extension go; the dot inside the name stays.
  EXPECT_EQ(SourceBaseName("/music/my album.live.mp3"), "my album.live");
}

}  // namespace
