#include "cuesheet.h"

#include <algorithm>
#include <libcue/libcue.h>
#include <memory>

#include "capturedoutput.h"
#include "cuelines.h"
#include "inputerror.h"
#include "textfile.h"

namespace {

// libcue keeps at most 99 tracks (a CD's limit) and overwrites the last one
// with any further; longer sheets (audiobooks, radio shows) go to it in parts.
constexpr size_t TracksPerParse = 99;

struct TCdDeleter {
  void operator()(Cd* Sheet) const { cd_delete(Sheet); }
};
using TCdPtr = std::unique_ptr<Cd, TCdDeleter>;

bool IsFileLine(const std::string& Line)
{
  const size_t Begin = Line.find_first_not_of(" \t");
  return Begin != std::string::npos && Line.compare(Begin, 4, "FILE") == 0 &&
         (Begin + 4 == Line.size() || Line[Begin + 4] == ' ' || Line[Begin + 4] == '\t');
}

// FILE lines are placed by PartOfSheet; comments are ours to read.
bool ForLibcue(const std::string& Line)
{
  return !IsFileLine(Line) && !IsCommentLine(Line);
}

// The tracks [First, Last), each after the FILE line it belongs to, as one
// sheet; the first part also holds the disc's lines.
std::string PartOfSheet(const TSheetLayout& Layout, size_t First, size_t Last)
{
  std::string Part;
  if (First == 0)
    for (size_t i = 0; i < Layout.FirstTrack; ++i)
      if (ForLibcue(Layout.Lines[i]))
        Part += Layout.Lines[i] + "\n";
  size_t FileLine = SIZE_MAX;
  for (size_t t = First; t < Last; ++t) {
    const auto& Track = Layout.Tracks[t];
    if (Track.FileLine != FileLine)
      Part += Layout.Lines[Track.FileLine] + "\n";
    FileLine = Track.FileLine;
    for (size_t i = Track.TrackLine; i < Track.EndLine; ++i)
      if (ForLibcue(Layout.Lines[i]))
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
    Track.Number = Lines.Number;
    Track.Line = Lines.IndexLine;
    Track.Start = track_get_index(Entry, 1);
    if (const long Pregap = track_get_index(Entry, 0); Pregap >= 0)
      Track.Pregap = Pregap;
    const Cdtext* Text = track_get_cdtext(Entry);
    Track.Title = TextOf(cdtext_get(PTI_TITLE, Text));
    Track.Performer = TextOf(cdtext_get(PTI_PERFORMER, Text));
    const std::string FileName = TextOf(track_get_filename(Entry));
    if (!FileName.empty() &&
        std::find(Sheet.FileNames.begin(), Sheet.FileNames.end(), FileName) == Sheet.FileNames.end())
      Sheet.FileNames.push_back(FileName);
    Sheet.Tracks.push_back(std::move(Track));
  }
}

// Each part of the sheet as libcue reads it. The line check lets through
// only what libcue reads as written, so libcue has nothing to say; should it
// say something all the same, the sheet is refused rather than trusted.
void ReadParts(const TSheetLayout& Layout, const std::string& SheetName, TCueSheet& Sheet)
{
  bool Read = true;
  const std::string Complaints = CapturedOutput([&] {
    for (size_t First = 0; Read && First < Layout.Tracks.size(); First += TracksPerParse) {
      const size_t Last = std::min(Layout.Tracks.size(), First + TracksPerParse);
      const TCdPtr Disc(cue_parse_string(PartOfSheet(Layout, First, Last).c_str()));
      Read = Disc && cd_get_ntrack(Disc.get()) == static_cast<int>(Last - First);
      if (Read && First == 0)
        ReadDisc(*Disc, Sheet);
      if (Read)
        ReadTracks(*Disc, Layout, First, Sheet);
    }
  });
  if (!Read || !Complaints.empty())
    throw std::runtime_error("\"" + SheetName + "\" cannot be read as a cue sheet");
}

}  // namespace

TCueSheet ParseCueSheet(const std::string& Text, const std::string& SheetName)
{
  const TSheetLayout Layout = CheckCueLines(TextLines(Text, SheetName), SheetName);
  TCueSheet Sheet;
  Sheet.Comment = Layout.Comment;
  ReadParts(Layout, SheetName, Sheet);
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
