#include "PlanText.h"

#include "cuesheet.h"

#include <cmath>
#include <cstdio>

namespace {

// libcue reads a quoted text up to the next quote, takes a backslash in
// front of it for an escape, and the cutter refuses texts over 1000 bytes:
// a quote becomes an apostrophe, a backslash at the end is dropped, and
// line breaks become blanks.
std::string CueText(std::string Text)
{
  for (char& Character : Text)
    if (Character == '"')
      Character = '\'';
    else if (Character == '\r' || Character == '\n' || Character == '\t')
      Character = ' ';
  while (!Text.empty() && Text.back() == '\\')
    Text.pop_back();
  if (Text.size() > 1000) {
    Text.resize(1000);
    while (!Text.empty() && (static_cast<unsigned char>(Text.back()) & 0xC0) == 0x80)
      Text.pop_back();  // never half a UTF-8 character
    if (!Text.empty() && static_cast<unsigned char>(Text.back()) >= 0xC0)
      Text.pop_back();
  }
  return "\"" + Text + "\"";
}

std::string CueTime(int64_t Sample, int32_t SampleRate)
{
  const int64_t Frames = std::llround(static_cast<long double>(Sample) * CueFramesPerSecond / SampleRate);
  char Text[32];
  std::snprintf(Text, sizeof Text, "%02lld:%02lld:%02lld", static_cast<long long>(Frames / (60 * CueFramesPerSecond)),
                static_cast<long long>(Frames / CueFramesPerSecond % 60),
                static_cast<long long>(Frames % CueFramesPerSecond));
  return Text;
}

void AddLine(std::string& Text, const std::string& Command, const std::string& Value, const char* Indent = "")
{
  if (!Value.empty())
    Text += Indent + Command + " " + CueText(Value) + "\n";
}

// The time of Sample as the track list reads it back to the same sample:
// in milliseconds where they lead there, else in microseconds, finer than
// a sample at every rate an MP3 file has.
std::string ListTime(int64_t Sample, const TSourceClock& Clock)
{
  const std::string Millis = FormatSamples(Sample, Clock.SampleRate);
  if (Clock.SampleOf(ParseCutTime(Millis)) == Sample)
    return Millis;
  const int64_t Micros = std::llround(static_cast<long double>(Sample) * 1000000 / Clock.SampleRate);
  char Text[48];
  std::snprintf(Text, sizeof Text, "%lld:%02lld:%02lld.%06lld", static_cast<long long>(Micros / 3600000000),
                static_cast<long long>(Micros / 60000000 % 60), static_cast<long long>(Micros / 1000000 % 60),
                static_cast<long long>(Micros % 1000000));
  return Text;
}

std::string OneLine(std::string Text)
{
  for (char& Character : Text)
    if (Character == '\r' || Character == '\n')
      Character = ' ';
  return Text;
}

}  // namespace

std::string CueSheetText(const TSplitPlan& Plan, const std::string& AudioName, int32_t SampleRate)
{
  std::string Text;
  const TAlbum& Album = Plan.Album;
  AddLine(Text, "REM GENRE", Album.Genre);
  // libcue takes a bare word for the date.
  if (!Album.Date.empty() && Album.Date.find_first_of(" \t\"") == std::string::npos)
    Text += "REM DATE " + Album.Date + "\n";
  AddLine(Text, "REM COMMENT", Album.Comment);
  AddLine(Text, "PERFORMER", Album.Performer);
  AddLine(Text, "TITLE", Album.Title);
  Text += "FILE " + CueText(AudioName) + " MP3\n";
  for (size_t I = 0; I < Plan.Pieces.size(); ++I) {
    const TPiece& Piece = Plan.Pieces[I];
    char Track[48];
    std::snprintf(Track, sizeof Track, "  TRACK %02zu AUDIO\n", I + 1);
    Text += Track;
    AddLine(Text, "TITLE", Piece.Title, "    ");
    if (Piece.Performer != Album.Performer)
      AddLine(Text, "PERFORMER", Piece.Performer, "    ");
    Text += "    INDEX 01 " + CueTime(Piece.Start, SampleRate) + "\n";
  }
  return Text;
}

std::string TrackListText(const TSplitPlan& Plan, const TSourceClock& Clock)
{
  std::string Text;
  if (!Plan.Album.Title.empty())
    Text += "# " + OneLine(Plan.Album.Title) + "\n";
  for (const TPiece& Piece : Plan.Pieces) {
    Text += ListTime(Piece.Start, Clock) + " - " + ListTime(Piece.End, Clock);
    if (const std::string Title = OneLine(Piece.Title); !Title.empty())
      Text += " " + Title;
    Text += "\n";
  }
  return Text;
}
