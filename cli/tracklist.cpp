/*
 * Turns pasted text into tracks in several passes over one vector of lines. Kept lines are read
 * both ways, bare seconds are dropped where a colon time exists, one shape is settled for the
 * whole list, and only then are lines sorted into tracks, skipped and ambiguous ones. The order
 * matters: the shape is counted from the times that survive the dropping, and artists are split
 * last because that looks at all titles together.
 */
#include "tracklist.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "inputerror.h"
#include "textfile.h"
#include "trackline.h"

namespace {

enum class TShape { Front, Back };

// A line with both its readings. Number counts from 1 over the whole text, silently skipped lines
// included, so messages point at the line as pasted.
struct TReadLine {
  int32_t Number = 0;
  std::string Text;
  TTrackLine Times;

  bool FrontOnly() const { return Times.Front && !Times.Back; }
  bool BackOnly() const { return Times.Back && !Times.Front; }
  bool Timed() const { return Times.Front || Times.Back; }
};

bool IsSkippedSilently(const std::string& Line)
{
  const size_t Begin = Line.find_first_not_of(" \t");
  if (Begin == std::string::npos)
    return true;
  // "#3 0:00 Intro" is a numbered track, "# Side A" a comment.
  return Line[Begin] == '#' && !(Begin + 1 < Line.size() && Line[Begin + 1] >= '0' && Line[Begin + 1] <= '9');
}

std::vector<TReadLine> ReadLines(const std::string& Text, const std::string& ListName)
{
  std::vector<TReadLine> Lines;
  const auto Texts = TextLines(Text, ListName);
  for (size_t i = 0; i < Texts.size(); ++i) {
    if (IsSkippedSilently(Texts[i]))
      continue;
    TReadLine Line{static_cast<int32_t>(i + 1), Texts[i], ReadTrackLine(Texts[i])};
    // This runs before the shape is known, so an almost-time in a header or footer stops the whole
    // list as well.
    if (!Line.Timed() && !Line.Times.BadTime.empty())
      throw EInputError(ListName, Line.Number,
                        "'" + Line.Times.BadTime + "' is not a " + (Line.Times.BadTimeInFront ? "start " : "") +
                            "time (H:MM:SS.mmm, M:SS or seconds)");
    Lines.push_back(std::move(Line));
  }
  return Lines;
}

// Bare seconds in front ("2021 Tour") count only in a list without colons.
void DropBareSeconds(std::vector<TReadLine>& Lines)
{
  // A time behind has a colon by definition, so one is enough. With "12.5 Intro" and "1:00 Song"
  // the first line loses its time and is later listed as skipped.
  const bool Colons = std::any_of(Lines.begin(), Lines.end(), [](const TReadLine& Line) {
    return Line.Times.Back || (Line.Times.Front && !Line.Times.Front->BareSeconds);
  });
  if (Colons)
    for (auto& Line : Lines)
      if (Line.Times.Front && Line.Times.Front->BareSeconds)
        Line.Times.Front.reset();
}

std::string LineNumbers(const std::vector<int32_t>& Numbers)
{
  std::string Text;
  for (const int32_t Number : Numbers)
    Text += (Text.empty() ? "" : ", ") + std::to_string(Number);
  return Text;
}

// Whether the times read the Shape way rise from line to line, as starts do.
bool Rising(const std::vector<TReadLine>& Lines, TShape Shape)
{
  // Below zero, so that a first start of 0:00 counts as rising; a repeated time does not.
  double Before = -1;
  for (const auto& Line : Lines) {
    const auto& Time = Shape == TShape::Front ? Line.Times.Front : Line.Times.Back;
    if (!Time)
      continue;
    if (Time->Start.Seconds <= Before)
      return false;
    Before = Time->Start.Seconds;
  }
  return true;
}

// Only lines readable one way have a vote: three with just a front time against one with just a
// back time make Front, however many hold both.
TShape ShapeOf(const std::vector<TReadLine>& Lines, const std::string& ListName)
{
  const auto Fronts = std::count_if(Lines.begin(), Lines.end(), [](const TReadLine& L) { return L.FrontOnly(); });
  const auto Backs = std::count_if(Lines.begin(), Lines.end(), [](const TReadLine& L) { return L.BackOnly(); });
  if (Fronts != Backs)
    return Fronts > Backs ? TShape::Front : TShape::Back;
  // The counts are equal here. At zero, a timed line must hold both times; above zero, a line with
  // its time behind exists. So only a list without times gets to the end.
  const auto First = std::find_if(Lines.begin(), Lines.end(),
                                  [&](const TReadLine& L) { return Fronts == 0 ? L.Timed() : L.BackOnly(); });
  if (First == Lines.end())
    throw ENoTrack("\"" + ListName + "\" lists no track (no line holds a time)");
  if (Fronts == 0) {
    // "0:00 Song (3:21)": the starts rise, the lengths behind do not.
    const bool FrontRises = Rising(Lines, TShape::Front), BackRises = Rising(Lines, TShape::Back);
    // A lone "0:00 Song (3:21)" rises both ways, as a single time does, and so is refused, not
    // guessed.
    if (FrontRises != BackRises)
      return FrontRises ? TShape::Front : TShape::Back;
    throw EInputError(ListName, First->Number,
                      "every line has a time in front of its title and one behind it: which is the start? (keep "
                      "one of them on every line)");
  }
  throw EInputError(ListName, First->Number,
                    "as many lines have their time behind the title as in front of it: which is meant? (write "
                    "every line the same way)");
}

TListedTrack TrackOf(const TReadLine& Line, const TLineTime& Time)
{
  return {Line.Number, Time.Start, Time.End, Time.Title, {}};
}

// Artist - Title, with a dash of any length between blanks.
std::optional<std::pair<std::string, std::string>> ArtistAndTitle(const std::string& Title)
{
  // The earliest dash wins, whichever its kind: find gives npos for a missing one, which is never
  // below Best. "A - B - C" becomes "A" and "B - C". Length is in bytes, as the longer dashes take
  // three each in UTF-8.
  size_t Best = std::string::npos, Length = 0;
  for (const std::string Dash : {" - ", " \u2013 ", " \u2014 "})
    if (const size_t At = Title.find(Dash); At < Best) {
      Best = At;
      Length = Dash.size();
    }
  if (Best == std::string::npos || Best == 0 || Best + Length >= Title.size())
    return std::nullopt;
  return std::make_pair(Title.substr(0, Best), Title.substr(Best + Length));
}

void SplitArtists(std::vector<TListedTrack>& Tracks)
{
  // One title without a dash leaves them all whole, and the dereference below relies on this
  // check.
  if (!std::all_of(Tracks.begin(), Tracks.end(), [](const TListedTrack& T) { return ArtistAndTitle(T.Title); }))
    return;
  for (auto& Track : Tracks)
    std::tie(Track.Artist, Track.Title) = *ArtistAndTitle(Track.Title);
}

}  // namespace

TTrackList ParseTrackList(const std::string& Text, const std::string& ListName, const TTrackListOptions& Options)
{
  auto Lines = ReadLines(Text, ListName);
  DropBareSeconds(Lines);
  const TShape Shape = ShapeOf(Lines, ListName);
  const auto Fits = [&](const TReadLine& Line) {
    return Shape == TShape::Front ? Line.Times.Front.has_value() : Line.Times.Back.has_value();
  };
  const auto FirstTrack = std::find_if(Lines.begin(), Lines.end(), Fits);
  // ShapeOf has returned, so at least one line fits. base() points one past the last such line,
  // hence the plain < below.
  const auto LastTrack = std::find_if(Lines.rbegin(), Lines.rend(), Fits).base();
  TTrackList List;
  std::vector<int32_t> Ambiguous;
  for (auto Line = Lines.begin(); Line != Lines.end(); ++Line) {
    // In a Front list, a line with only a back time is ambiguous between two tracks but merely
    // skipped outside them; an untimed line is skipped wherever it stands.
    if (Fits(*Line))
      List.Tracks.push_back(TrackOf(*Line, Shape == TShape::Front ? *Line->Times.Front : *Line->Times.Back));
    else if (Line->Timed() && Line > FirstTrack && Line < LastTrack)
      Ambiguous.push_back(Line->Number);
    else
      List.Skipped.push_back({Line->Number, Line->Text});
  }
  if (!Ambiguous.empty()) {
    const auto& First =
        *std::find_if(Lines.begin(), Lines.end(), [&](const TReadLine& L) { return L.Number == Ambiguous.front(); });
    const std::string Where = Shape == TShape::Front ? "behind its title" : "in front of its title";
    const std::string Others = Shape == TShape::Front ? "in front of theirs" : "behind theirs";
    throw EInputError(ListName, First.Number,
                      "'" + First.Text + "' has its time " + Where + ", the other tracks " + Others +
                          ": which is meant? (ambiguous: line" + (Ambiguous.size() > 1 ? "s " : " ") +
                          LineNumbers(Ambiguous) + ")");
  }
  if (Options.SplitArtists)
    SplitArtists(List.Tracks);
  return List;
}

TTrackList ReadTrackList(const std::string& FileName, const TTrackListOptions& Options)
{
  return ParseTrackList(ReadSmallFile(FileName), FileName, Options);
}
