/*
 * Checks a cue sheet line by line and records where each track's lines lie, so that the sheet can
 * be handed to libcue in parts. A line is split into fields, its first word picks the check, and
 * the first fault throws with the sheet's name and the line number. The checks fill one layout and
 * depend on the order of the lines: whether a TRACK has been seen, and whether it has its INDEX 01
 * yet, decides what a line may be and which track it belongs to. Tracks left without INDEX 01 are
 * found only after the last line.
 */
#include "cuelines.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "inputerror.h"

namespace {

constexpr const char* Blanks = " \t";
// libcue keeps 1 KB of a text and writes a byte past its buffer beyond that.
constexpr size_t MaxTextBytes = 1000;

constexpr const char* IndexForm = "an index is INDEX nn mm:ss:ff (ss below 60, ff below 75)";

const char* const TextCommands[] = {"TITLE",   "PERFORMER", "SONGWRITER", "COMPOSER",  "ARRANGER", "MESSAGE",
                                    "DISC_ID", "GENRE",     "TOC_INFO1",  "TOC_INFO2", "UPC_EAN",  "SIZE_INFO"};
const char* const FileTypes[] = {"WAVE", "MP3", "FLAC", "AIFF", "BINARY", "MOTOROLA"};
const char* const TrackModes[] = {"AUDIO",      "MODE1/2048", "MODE1/2352", "MODE2/2336",
                                  "MODE2/2048", "MODE2/2342", "MODE2/2332", "MODE2/2352"};
const char* const Flags[] = {"DCP", "4CH", "PRE", "SCMS"};
// libcue reads a remark letter by letter and takes these words as commands
// wherever they stand in it.
const char* const RemarkCommands[] = {"DATE",
                                      "GENRE",
                                      "REPLAYGAIN_ALBUM_GAIN",
                                      "REPLAYGAIN_ALBUM_PEAK",
                                      "REPLAYGAIN_TRACK_GAIN",
                                      "REPLAYGAIN_TRACK_PEAK"};

template <size_t N>
bool IsOneOf(const std::string& Word, const char* const (&Words)[N])
{
  // Compares the characters, case included: "wave" is not WAVE.
  return std::find(std::begin(Words), std::end(Words), Word) != std::end(Words);
}

bool IsDigits(std::string_view Text, size_t MinLength, size_t MaxLength)
{
  // MinLength matters for an empty text, which all_of alone would accept.
  return Text.size() >= MinLength && Text.size() <= MaxLength &&
         std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

int64_t NumberOf(std::string_view Digits)
{
  // Callers test the text with IsDigits first and allow nine digits at most, so the value cannot
  // overflow and the result of from_chars needs no check.
  int64_t Value = 0;
  std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
  return Value;
}

struct TField {
  std::string Text;
  // Kept because "01" in quotes and a bare 01 have the same Text, but only the bare one may serve
  // as a number.
  bool Quoted = false;
};

// The line being checked, for the messages.
struct TPlace {
  // Only a reference: the sheet's name must outlive the place.
  const std::string& SheetName;
  int32_t Line;

  [[noreturn]] void Fail(const std::string& Why) const { throw EInputError(SheetName, Line, Why); }
};

// The line's words and quoted texts.
std::vector<TField> FieldsOf(std::string_view Line, const TPlace& Place)
{
  std::vector<TField> Fields;
  // TITLE "Side A" gives two fields, TITLE unquoted and Side A quoted. The loop ends once nothing
  // but blanks is left.
  for (size_t i = Line.find_first_not_of(Blanks); i != std::string_view::npos;) {
    size_t End;
    if (Line[i] == '"') {
      const size_t Close = Line.find('"', i + 1);
      if (Close == std::string_view::npos)
        Place.Fail("a quote is not closed");
      // libcue takes \" for a quote inside the text and runs on to the next
      // quote, lines further down.
      if (Line[Close - 1] == '\\')
        Place.Fail("a text in quotes ends in a backslash");
      End = Close + 1;
      if (End < Line.size() && Line[End] != ' ' && Line[End] != '\t')
        Place.Fail("text right behind a closing quote");
      Fields.push_back({std::string(Line.substr(i + 1, Close - i - 1)), true});
    } else {
      // The last word has no blank behind it; min turns the npos into the line's length. A quote
      // in the middle of a word is an ordinary character here.
      End = std::min(Line.find_first_of(Blanks, i), Line.size());
      Fields.push_back({std::string(Line.substr(i, End - i)), false});
    }
    i = End < Line.size() ? Line.find_first_not_of(Blanks, End) : std::string_view::npos;
  }
  return Fields;
}

// A word of the grammar (a number, a type, a time): never in quotes.
std::string WordOf(const TField& Field)
{
  // A quoted field comes back empty, which fails both IsOneOf and IsDigits, so callers need no
  // test of their own for quotes.
  return Field.Quoted ? std::string() : Field.Text;
}

void CheckText(const TField& Field, const TPlace& Place)
{
  // libcue reads a text that starts with ' up to the next ', lines further down.
  if (!Field.Quoted && Field.Text.front() == '\'')
    Place.Fail("a text that starts with ' must be in double quotes");
  // Counts bytes, not characters: 600 letters of two bytes each in UTF-8 make 1200 and are
  // refused.
  if (Field.Text.size() > MaxTextBytes)
    Place.Fail("a text longer than " + std::to_string(MaxTextBytes) + " bytes");
}

void CheckOneText(const std::vector<TField>& Fields, const std::string& Command, const TPlace& Place)
{
  // The command itself is Fields[0], hence 2. TITLE Side A without quotes makes three fields and
  // is refused; TITLE "" passes as an empty text.
  if (Fields.size() != 2)
    Place.Fail(Command + " takes one text (a text with blanks in double quotes)");
  CheckText(Fields[1], Place);
}

// mm:ss:ff with seconds below 60 and frames below 75; the minutes may pass
// 99, as long recordings need.
void CheckCueTime(const TField& Field, const std::string& Form, const TPlace& Place)
{
  const std::string Text = WordOf(Field);
  const size_t Colon = Text.find(':');
  // For 123:45:67 the first colon is at 3, the length 9 and the second colon at 6. The length is
  // tested first, so that Colon + 3 stays inside the text.
  if (Colon == std::string::npos || Text.size() != Colon + 6 || Text[Colon + 3] != ':')
    Place.Fail(Form);
  const std::string_view Minutes = std::string_view(Text).substr(0, Colon),
                         Seconds = std::string_view(Text).substr(Colon + 1, 2),
                         Frames = std::string_view(Text).substr(Colon + 4, 2);
  if (!IsDigits(Minutes, 1, 9) || !IsDigits(Seconds, 2, 2) || !IsDigits(Frames, 2, 2) || NumberOf(Seconds) >= 60 ||
      NumberOf(Frames) >= 75)
    Place.Fail(Form);
  // The form allows nine digits of minutes, so the limit needs its own test: 100000:00:00 is well
  // formed but too long.
  if (NumberOf(Minutes) > MaxCueMinutes)
    Place.Fail("the time " + Text + " lies past " + std::to_string(MaxCueMinutes) +
               " minutes, more than a recording lasts");
}

bool EndsWord(std::string_view Text, size_t At)
{
  // The end of the text ends a word too, so DATE matches in "DATE 1999" and in a bare "DATE", but
  // not in "DATES".
  return At >= Text.size() || Text[At] == ' ' || Text[At] == '\t';
}

// The libcue remark command that starts at At in Text, or nothing.
std::optional<std::string> RemarkCommandAt(std::string_view Text, size_t At)
{
  if (At == std::string_view::npos)
    return std::nullopt;
  for (const char* Word : RemarkCommands)
    if (Text.substr(At).starts_with(Word) && EndsWord(Text, At + std::string_view(Word).size()))
      return std::string(Word);
  return std::nullopt;
}

// A remark whose first word libcue takes as a command (REM DATE 1999) must
// be followed by what that command takes; any other remark is a comment,
// which libcue never sees (see IsCommentLine).
void CheckRemark(std::string_view Rest, const TPlace& Place)
{
  const size_t Found = Rest.find_first_not_of(Blanks);
  const auto Known = RemarkCommandAt(Rest, Found);
  if (!Known)
    return;
  const std::string& Command = *Known;
  // Starts right behind the command: for " DATE 1999" Found is 1, the command has 4 bytes, and
  // Value is " 1999".
  const std::string_view Value = Rest.substr(Found + Command.size());
  if (Command.starts_with("REPLAYGAIN")) {
    // Its value is the next word; the rest of the line is skipped.
    const size_t Begin = Value.find_first_not_of(Blanks);
    if (Begin == std::string_view::npos)
      Place.Fail("REM " + Command + " takes a value");
    if (std::min(Value.find_first_of(Blanks, Begin), Value.size()) - Begin > MaxTextBytes)
      Place.Fail("a text longer than " + std::to_string(MaxTextBytes) + " bytes");
    return;
  }
  auto Fields = FieldsOf(Value, Place);
  // CheckOneText counts the command as a field, so it is put back in front: " 1999" alone gives
  // one field, with DATE it gives the two expected.
  Fields.insert(Fields.begin(), TField{Command, false});
  CheckOneText(Fields, "REM " + Command, Place);
}

// The first word of Text and where it ends.
std::pair<std::string_view, size_t> FirstWord(std::string_view Text)
{
  const size_t Begin = Text.find_first_not_of(Blanks);
  if (Begin == std::string_view::npos)
    return {{}, Text.size()};
  // The word is a view into Text, whose characters must outlive it. End counts from the start of
  // Text, so a caller can go on reading there.
  const size_t End = std::min(Text.find_first_of(Blanks, Begin), Text.size());
  return {Text.substr(Begin, End - Begin), End};
}

std::string Unquoted(std::string Text)
{
  // The length test keeps a lone quote, which is front and back at once, from being taken for a
  // pair.
  if (Text.size() >= 2 && Text.front() == '"' && Text.back() == '"')
    return Text.substr(1, Text.size() - 2);
  return Text;
}

std::string TextAfter(const std::string& Line, const std::string& Word)
{
  // Word must occur in Line. Its first occurrence counts, so the text may repeat it: REM COMMENT
  // No COMMENT gives "No COMMENT".
  const size_t Begin = Line.find_first_not_of(Blanks, Line.find(Word) + Word.size());
  const size_t End = Line.find_last_not_of(Blanks);
  return Begin == std::string::npos ? std::string() : Line.substr(Begin, End + 1 - Begin);
}

// Carries the state from one line to the next. Check must see the lines in order, each once, and
// Finish comes after the last. Layout and sheet name are held by reference and must outlive the
// object; Layout.Lines must be filled before the first Check.
class TLineCheck {
public:
  TLineCheck(TSheetLayout& Layout, const std::string& SheetName) : FLayout(Layout), FSheetName(SheetName) {}

  void Check(size_t Index)
  {
    const std::string& Line = FLayout.Lines[Index];
    const TPlace Place{FSheetName, static_cast<int32_t>(Index + 1)};
    const auto [First, End] = FirstWord(Line);
    // A blank line is passed over but stays in Lines, so that Index + 1 remains its true line
    // number.
    if (First.empty())
      return;
    // Remarks go their own way before FieldsOf, which would refuse a free comment with an odd
    // quote, such as REM 12" single.
    if (First == "REM")
      return Remark(Line, End, Place);
    const auto Fields = FieldsOf(Line, Place);
    // A command in quotes becomes an empty word here, matches nothing below and ends at the last
    // Fail.
    const std::string Command = WordOf(Fields[0]);
    if (IsOneOf(Command, TextCommands))
      return CheckOneText(Fields, Command, Place);
    if (Command == "CATALOG" || Command == "CDTEXTFILE")
      return DiscText(Fields, Command, Place);
    if (Command == "FILE")
      return File(Fields, Index, Place);
    if (Command == "TRACK")
      return Track(Fields, Index, Place);
    if (Command == "INDEX" || Command == "PREGAP" || Command == "POSTGAP" || Command == "FLAGS" || Command == "ISRC")
      return TrackDetail(Fields, Command, Place);
    Place.Fail("'" + Fields[0].Text + "' is not a cue sheet command");
  }

  void Finish()
  {
    if (FLayout.Tracks.empty())
      throw ENoTrack("\"" + FSheetName + "\" holds no TRACK");
    // Line numbers count from 1, so an IndexLine of 0 can only mean that no INDEX 01 came.
    for (const auto& Track : FLayout.Tracks)
      if (Track.IndexLine == 0)
        throw EInputError(FSheetName, static_cast<int32_t>(Track.TrackLine + 1), "the track has no INDEX 01");
  }

private:
  TSheetLayout& FLayout;
  const std::string& FSheetName;
  bool FFileSeen = false;
  bool FFileWaits = false;  // a FILE line waits for its TRACK
  size_t FFileLine = 0;

  bool InTrack() const { return !FLayout.Tracks.empty(); }

  void Remark(const std::string& Line, size_t AfterRem, const TPlace& Place)
  {
    const std::string_view Rest = std::string_view(Line).substr(AfterRem);
    CheckRemark(Rest, Place);
    const auto [Word, End] = FirstWord(Rest);
    // Only a comment ahead of the first TRACK is the disc's. A later one replaces an earlier one;
    // a REM COMMENT without text changes nothing.
    if (!InTrack() && Word == "COMMENT" && !FirstWord(Rest.substr(End)).first.empty())
      FLayout.Comment = Unquoted(TextAfter(Line, "COMMENT"));
  }

  void DiscText(const std::vector<TField>& Fields, const std::string& Command, const TPlace& Place)
  {
    if (InTrack())
      Place.Fail(Command + " belongs before the first TRACK");
    CheckOneText(Fields, Command, Place);
  }

  void File(const std::vector<TField>& Fields, size_t Index, const TPlace& Place)
  {
    if (Fields.size() != 3 || !IsOneOf(WordOf(Fields[2]), FileTypes))
      Place.Fail("a file is FILE \"NAME\" TYPE, the type one of WAVE MP3 FLAC AIFF BINARY MOTOROLA");
    CheckText(Fields[1], Place);
    // Set by a FILE that opens the way for a new track, cleared by the TRACK. With FILE A, FILE B,
    // TRACK, no track would ever belong to A.
    if (FFileWaits)
      Place.Fail("a second FILE line before the TRACK of the first");
    FFileSeen = true;
    // Remembered beyond the next TRACK: where one file holds a whole album, the later tracks have
    // no FILE line of their own and take this one.
    FFileLine = Index;
    // Between a TRACK and its INDEX 01 the file is that track's own.
    if (InTrack() && FLayout.Tracks.back().IndexLine == 0)
      FLayout.Tracks.back().FileLine = Index;
    else
      FFileWaits = true;
  }

  void Track(const std::vector<TField>& Fields, size_t Index, const TPlace& Place)
  {
    if (Fields.size() != 3 || !IsDigits(WordOf(Fields[1]), 1, 3) || !IsOneOf(WordOf(Fields[2]), TrackModes))
      Place.Fail("a track is TRACK nn AUDIO (or a data mode such as MODE1/2352)");
    if (!FFileSeen)
      Place.Fail("the track has no FILE line before it");
    // A new TRACK closes the one before. A FILE line between the two falls into the older track's
    // range, which is why PartOfSheet skips FILE lines there and places them by FileLine.
    if (InTrack())
      FLayout.Tracks.back().EndLine = Index;
    else
      FLayout.FirstTrack = Index;
    const auto Number = static_cast<int32_t>(NumberOf(Fields[1].Text));
    // EndLine starts as the end of the sheet, which stays right for the last track; the next TRACK
    // moves it up for any other. The 0 says that INDEX 01 is still to come.
    FLayout.Tracks.push_back({Number, Index, FLayout.Lines.size(), 0, FFileLine});
    FFileWaits = false;
  }

  void TrackDetail(const std::vector<TField>& Fields, const std::string& Command, const TPlace& Place)
  {
    if (!InTrack())
      Place.Fail(Command + " belongs to a track, after its TRACK line");
    if (Command == "INDEX") {
      if (Fields.size() != 3 || !IsDigits(WordOf(Fields[1]), 1, 2))
        Place.Fail(IndexForm);
      CheckCueTime(Fields[2], IndexForm, Place);
      // Compared as a number, so INDEX 1 counts like INDEX 01. Other indexes, 00 included, are
      // checked for form but not recorded.
      if (NumberOf(Fields[1].Text) == 1)
        FLayout.Tracks.back().IndexLine = Place.Line;
    } else if (Command == "PREGAP" || Command == "POSTGAP") {
      if (Fields.size() != 2)
        Place.Fail("a gap is " + Command + " mm:ss:ff");
      CheckCueTime(Fields[1], "a gap is " + Command + " mm:ss:ff", Place);
    } else if (Command == "FLAGS") {
      for (size_t i = 1; i < Fields.size(); ++i)
        if (!IsOneOf(WordOf(Fields[i]), Flags))
          Place.Fail("FLAGS takes only DCP, 4CH, PRE and SCMS");
    } else {
      // Only ISRC is left at this point.
      CheckOneText(Fields, Command, Place);
    }
  }
};

}  // namespace

TSheetLayout CheckCueLines(std::vector<std::string> Lines, const std::string& SheetName)
{
  TSheetLayout Layout;
  // Has to come before the checks, which read the lines from the layout and use their count as the
  // end of the last track.
  Layout.Lines = std::move(Lines);
  TLineCheck Check(Layout, SheetName);
  for (size_t i = 0; i < Layout.Lines.size(); ++i)
    Check.Check(i);
  Check.Finish();
  return Layout;
}

bool IsCommentLine(const std::string& Line)
{
  // End is an offset in Line, so the search goes on behind REM. REM DATE 1999 finds a command and
  // gives false; REM COMMENT updated and a bare REM give true.
  const auto [First, End] = FirstWord(Line);
  return First == "REM" && !RemarkCommandAt(Line, Line.find_first_not_of(Blanks, End));
}
