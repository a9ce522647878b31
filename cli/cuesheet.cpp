#include "cuesheet.h"

#include <algorithm>
#include <libcue/libcue.h>
#include <memory>
#include <sstream>

#include "inputerror.h"
#include "textfile.h"

namespace {

// libcue keeps at most 99 tracks (a CD's limit) and overwrites the last one
// with any further; longer sheets (audiobooks, radio shows) go to it in parts.
constexpr size_t TracksPerParse = 99;

// libcue reads what it can and skips what it cannot, so "00:6x:00" becomes
// six seconds and a mistyped keyword vanishes. Every line is checked against
// the sheet's grammar first, so that a fault is reported, not guessed over.
const char* const Keywords[] = {"REM",        "CATALOG",  "CDTEXTFILE", "FILE",      "TRACK",     "FLAGS",
                                "PREGAP",     "POSTGAP",  "INDEX",      "ISRC",      "TITLE",     "PERFORMER",
                                "SONGWRITER", "COMPOSER", "ARRANGER",   "MESSAGE",   "DISC_ID",   "GENRE",
                                "TOC_INFO1",  "TOC_INFO2", "UPC_EAN",   "SIZE_INFO"};

struct TCdDeleter {
  void operator()(Cd* Sheet) const { cd_delete(Sheet); }
};
using TCdPtr = std::unique_ptr<Cd, TCdDeleter>;

std::vector<std::string> Words(const std::string& Line)
{
  std::istringstream Stream(Line);
  std::vector<std::string> Result;
  for (std::string Word; Stream >> Word;)
    Result.push_back(Word);
  return Result;
}

bool IsDigits(const std::string& Text, size_t MinLength, size_t MaxLength)
{
  return Text.size() >= MinLength && Text.size() <= MaxLength &&
         std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

// mm:ss:ff with seconds below 60 and frames below 75; minutes may pass 99.
bool IsCueTime(const std::string& Text)
{
  const size_t First = Text.find(':');
  if (First == std::string::npos || Text.size() < First + 6 || Text[First + 3] != ':' || Text.size() != First + 6)
    return false;
  const std::string Minutes = Text.substr(0, First), Seconds = Text.substr(First + 1, 2),
                    Frames = Text.substr(First + 4, 2);
  return IsDigits(Minutes, 1, 6) && IsDigits(Seconds, 2, 2) && IsDigits(Frames, 2, 2) && std::stoi(Seconds) < 60 &&
         std::stoi(Frames) < 75;
}

std::string Unquoted(std::string Text)
{
  if (Text.size() >= 2 && Text.front() == '"' && Text.back() == '"')
    return Text.substr(1, Text.size() - 2);
  return Text;
}

// The rest of the line behind Word, without the blanks around it.
std::string TextAfter(const std::string& Line, const std::string& Word)
{
  const size_t Begin = Line.find_first_not_of(" \t", Line.find(Word) + Word.size());
  const size_t End = Line.find_last_not_of(" \t");
  return Begin == std::string::npos ? std::string() : Line.substr(Begin, End + 1 - Begin);
}

// Where each track's lines are, found by the line check.
struct TTrackLines {
  size_t TrackLine = 0;     // index of its TRACK line
  size_t EndLine = 0;       // one past its last line
  int32_t IndexLine = 0;    // line number of its INDEX 01, 0 if none
  size_t FileLine = SIZE_MAX;  // index of the FILE line it belongs to
};

struct TSheetLayout {
  std::vector<std::string> Lines;
  size_t FirstTrack = 0;    // index of the first TRACK line
  std::string Comment;      // REM COMMENT of the disc, which libcue drops
  std::vector<TTrackLines> Tracks;
};

void CheckLine(const std::vector<std::string>& Parts, const std::string& SheetName, int32_t LineNumber)
{
  const std::string& Keyword = Parts[0];
  if (std::find(std::begin(Keywords), std::end(Keywords), Keyword) == std::end(Keywords))
    throw EInputError(SheetName, LineNumber, "'" + Keyword + "' is not a cue sheet command");
  if (Keyword == "INDEX" && (Parts.size() != 3 || !IsDigits(Parts[1], 1, 2) || !IsCueTime(Parts[2])))
    throw EInputError(SheetName, LineNumber, "an index is INDEX nn mm:ss:ff (ss below 60, ff below 75)");
  if ((Keyword == "PREGAP" || Keyword == "POSTGAP") && (Parts.size() != 2 || !IsCueTime(Parts[1])))
    throw EInputError(SheetName, LineNumber, "a gap is " + Keyword + " mm:ss:ff");
  if (Keyword == "TRACK" && (Parts.size() != 3 || !IsDigits(Parts[1], 1, 3)))
    throw EInputError(SheetName, LineNumber, "a track is TRACK nn TYPE");
}

TSheetLayout CheckLines(const std::string& Text, const std::string& SheetName)
{
  TSheetLayout Layout;
  Layout.Lines = SplitLines(Text);
  size_t CurrentFile = SIZE_MAX;
  for (size_t i = 0; i < Layout.Lines.size(); ++i) {
    const int32_t LineNumber = static_cast<int32_t>(i + 1);
    const auto Parts = Words(Layout.Lines[i]);
    if (Parts.empty())
      continue;
    CheckLine(Parts, SheetName, LineNumber);
    if (Parts[0] == "FILE") {
      CurrentFile = i;
    } else if (Parts[0] == "TRACK") {
      if (!Layout.Tracks.empty())
        Layout.Tracks.back().EndLine = i;
      else
        Layout.FirstTrack = i;
      Layout.Tracks.push_back({i, Layout.Lines.size(), 0, CurrentFile});
    } else if (Parts[0] == "INDEX" && std::stoi(Parts[1]) == 1 && !Layout.Tracks.empty()) {
      Layout.Tracks.back().IndexLine = LineNumber;
    } else if (Parts[0] == "REM" && Parts.size() > 2 && Parts[1] == "COMMENT" && Layout.Tracks.empty()) {
      Layout.Comment = Unquoted(TextAfter(Layout.Lines[i], "COMMENT"));
    }
  }
  if (Layout.Tracks.empty())
    throw std::runtime_error("\"" + SheetName + "\" holds no TRACK");
  for (const auto& Track : Layout.Tracks)
    if (Track.IndexLine == 0)
      throw EInputError(SheetName, static_cast<int32_t>(Track.TrackLine + 1), "the track has no INDEX 01");
  return Layout;
}

bool IsFileLine(const std::string& Line)
{
  const auto Parts = Words(Line);
  return !Parts.empty() && Parts[0] == "FILE";
}

// The disc's lines and the tracks [First, Last) with the FILE line each of
// them belongs to, as one sheet.
std::string PartOfSheet(const TSheetLayout& Layout, size_t First, size_t Last)
{
  std::string Part;
  for (size_t i = 0; i < Layout.FirstTrack; ++i)
    if (!IsFileLine(Layout.Lines[i]))
      Part += Layout.Lines[i] + "\n";
  size_t FileLine = SIZE_MAX;
  for (size_t t = First; t < Last; ++t) {
    const auto& Track = Layout.Tracks[t];
    if (Track.FileLine != FileLine && Track.FileLine != SIZE_MAX)
      Part += Layout.Lines[Track.FileLine] + "\n";
    FileLine = Track.FileLine;
    for (size_t i = Track.TrackLine; i < Track.EndLine; ++i)
      if (!IsFileLine(Layout.Lines[i]))
        Part += Layout.Lines[i] + "\n";
  }
  return Part;
}

std::string TextOf(const char* Text)
{
  return Text ? std::string(Text) : std::string();
}

void ReadDisc(const Cd& Disc, TCueSheet& Sheet)
{
  const Cdtext* Text = cd_get_cdtext(&Disc);
  Sheet.Title = TextOf(cdtext_get(PTI_TITLE, Text));
  Sheet.Performer = TextOf(cdtext_get(PTI_PERFORMER, Text));
  Sheet.Genre = TextOf(cdtext_get(PTI_GENRE, Text));
  Sheet.Date = TextOf(rem_get(REM_DATE, cd_get_rem(&Disc)));
}

void ReadTracks(const Cd& Disc, const TSheetLayout& Layout, size_t First, TCueSheet& Sheet)
{
  for (int i = 1; i <= cd_get_ntrack(&Disc); ++i) {
    const Track* Entry = cd_get_track(&Disc, i);
    const auto& Lines = Layout.Tracks[First + static_cast<size_t>(i) - 1];
    TCueTrack Track;
    Track.Number = std::stoi(Words(Layout.Lines[Lines.TrackLine])[1]);
    Track.Line = Lines.IndexLine;
    Track.Start = track_get_index(Entry, 1);
    if (const long Pregap = track_get_index(Entry, 0); Pregap >= 0)
      Track.Pregap = Pregap;
    const Cdtext* Text = track_get_cdtext(Entry);
    Track.Title = TextOf(cdtext_get(PTI_TITLE, Text));
    Track.Performer = TextOf(cdtext_get(PTI_PERFORMER, Text));
    const std::string FileName = TextOf(track_get_filename(Entry));
    if (!FileName.empty() && std::find(Sheet.FileNames.begin(), Sheet.FileNames.end(), FileName) == Sheet.FileNames.end())
      Sheet.FileNames.push_back(FileName);
    Sheet.Tracks.push_back(std::move(Track));
  }
}

} // namespace

TCueSheet ParseCueSheet(const std::string& Text, const std::string& SheetName)
{
  const TSheetLayout Layout = CheckLines(TextToUtf8(Text), SheetName);
  TCueSheet Sheet;
  Sheet.Comment = Layout.Comment;
  for (size_t First = 0; First < Layout.Tracks.size(); First += TracksPerParse) {
    const size_t Last = std::min(Layout.Tracks.size(), First + TracksPerParse);
    const TCdPtr Disc(cue_parse_string(PartOfSheet(Layout, First, Last).c_str()));
    if (!Disc || cd_get_ntrack(Disc.get()) != static_cast<int>(Last - First))
      throw std::runtime_error("\"" + SheetName + "\" cannot be read as a cue sheet");
    if (First == 0)
      ReadDisc(*Disc, Sheet);
    ReadTracks(*Disc, Layout, First, Sheet);
  }
  return Sheet;
}

TCueSheet ReadCueSheet(const std::string& FileName)
{
  return ParseCueSheet(ReadSmallFile(FileName), FileName);
}

int64_t CueFramesToSamples(int64_t Frames, int32_t SampleRate)
{
  return (Frames * SampleRate + CueFramesPerSecond / 2) / CueFramesPerSecond;
}
