/*
 * Writes a split plan out as cue sheet text: the disc's lines first, then one FILE line, then the
 * tracks in order. Sample positions are rounded to CD frames, and a plan whose track starts do not
 * stay apart after rounding is refused. What the sheet cannot say, such as audio left out at
 * either end, is collected as notes beside the text.
 */
#include "cuewriter.h"

#include <cstdio>
#include <stdexcept>

#include "cuesheet.h"
#include "planwriting.h"

namespace {

constexpr size_t MaxTracks = 999;      // TRACK takes up to three digits
// The line check in cuelines.cpp refuses texts over the same length; a higher limit here alone
// would write sheets it rejects.
constexpr size_t MaxTextBytes = 1000;  // what a reader keeps of a text

int64_t CueFrames(int64_t Samples, int32_t SampleRate)
{
  // Adding half the rate rounds to the nearest frame. At 44100 Hz a frame is 588 samples, so 1000
  // samples (1.7 frames) become 2.
  return (Samples * CueFramesPerSecond + SampleRate / 2) / SampleRate;
}

// Text as a sheet can hold it in double quotes: no quote inside, no line
// end, no backslash in front of the closing quote, not too long.
std::string Quoted(const std::string& Text)
{
  std::string Clean;
  for (size_t i = 0; i < Text.size(); ++i) {
    const auto Byte = static_cast<unsigned char>(Text[i]);
    if (Byte == '"')
      Clean += '\'';
    else if (Byte < 0x20 || Byte == 0x7F)
      Clean += ' ';
    else
      Clean += Text[i];
  }
  // A reader takes \" for a quote inside the text, so the text would not end there. Several
  // backslashes may stand in a row, hence the loop.
  while (!Clean.empty() && Clean.back() == '\\')
    Clean.pop_back();
  if (Clean.size() > MaxTextBytes) {
    size_t Cut = MaxTextBytes;
    // Clean[Cut] is the first byte to go. If it continues a UTF-8 character, the cut moves back to
    // that character's start, so none is split.
    while (Cut > 0 && (static_cast<unsigned char>(Clean[Cut]) & 0xC0) == 0x80)
      --Cut;
    Clean.resize(Cut);
  }
  return "\"" + Clean + "\"";
}

void TextLine(std::string& Sheet, const char* Indent, const char* Command, const std::string& Value)
{
  if (!Value.empty())
    Sheet += std::string(Indent) + Command + " " + Quoted(Value) + "\n";
}

}  // namespace

std::string CueTime(int64_t Samples, int32_t SampleRate)
{
  // At 44100 Hz, 2646588 samples are 4501 frames: 4500 make a minute and one is left, so 01:00:01.
  const int64_t Frames = CueFrames(Samples, SampleRate);
  char Text[48];
  std::snprintf(Text, sizeof Text, "%02lld:%02lld:%02lld", static_cast<long long>(Frames / (60 * 75)),
                static_cast<long long>(Frames / 75 % 60), static_cast<long long>(Frames % 75));
  return Text;
}

TCueText CueSheetText(const TSplitPlan& Plan, const std::string& SourceName, const TSourceClock& Clock)
{
  const TWrittenPlan Written = WrittenPlanOf(Plan);
  if (Written.Tracks.size() > MaxTracks)
    throw std::runtime_error("A cue sheet holds at most 999 tracks, not " + std::to_string(Written.Tracks.size()) +
                             " (--tracks-out writes a track list of any length)");
  TCueText Cue;
  std::string& Sheet = Cue.Text;
  // Lines ahead of the first TRACK belong to the disc, so the album's texts must come before the
  // loop.
  TextLine(Sheet, "", "REM GENRE", Plan.Album.Genre);
  TextLine(Sheet, "", "REM DATE", Plan.Album.Date);
  TextLine(Sheet, "", "REM COMMENT", Plan.Album.Comment);
  TextLine(Sheet, "", "PERFORMER", Written.Performer);
  TextLine(Sheet, "", "TITLE", Written.Title);
  Sheet += "FILE " + Quoted(SourceName) + " MP3\n";
  // Starts below 0, so that a first track at frame 0 passes the test in the loop.
  int64_t Before = -1;  // the frame the track before starts at
  size_t Gaps = 0;
  for (size_t i = 0; i < Written.Tracks.size(); ++i) {
    const TWrittenTrack& Track = Written.Tracks[i];
    const int64_t Frame = CueFrames(Track.Start, Clock.SampleRate);
    // Compares rounded frames, not samples: at 44100 Hz, starts at 588000 and 588200 both become
    // frame 1000 and are refused.
    if (Frame <= Before)
      throw std::runtime_error("Tracks " + std::to_string(i) + " and " + std::to_string(i + 1) +
                               " start within one CD frame (1/75 s): no cue sheet can tell them apart");
    Before = Frame;
    char Number[24];
    // Numbers follow the place in the plan: 01, 02, and from 100 on three digits.
    std::snprintf(Number, sizeof Number, "%02zu", i + 1);
    Sheet += std::string("  TRACK ") + Number + " AUDIO\n";
    TextLine(Sheet, "    ", "TITLE", Track.Title);
    TextLine(Sheet, "    ", "PERFORMER", Track.Performer);
    // The gap runs from the end of the track before to this start, and INDEX 00 goes ahead of
    // INDEX 01.
    if (i > 0 && Written.Tracks[i - 1].End < Track.Start) {
      Sheet += "    INDEX 00 " + CueTime(Written.Tracks[i - 1].End, Clock.SampleRate) + "\n";
      ++Gaps;
    }
    Sheet += "    INDEX 01 " + CueTime(Track.Start, Clock.SampleRate) + "\n";
  }
  if (Gaps > 0)
    Cue.Notes.push_back("the plan leaves out audio between tracks in " + std::to_string(Gaps) +
                        " places; the sheet has them as pregaps (INDEX 00), which a reader plays at the end of the "
                        "track before (--tracks-out keeps them out)");
  // A sheet shows an end only through the next track's indexes, and behind the last track there
  // are none.
  if (Written.Tracks.back().End < Clock.SampleCount)
    Cue.Notes.push_back("the plan leaves out the audio behind its last track, which a sheet cannot (--tracks-out can)");
  if (Written.LeavesOutStart)
    Cue.Notes.push_back("the plan leaves out the audio before its first track; read the sheet with --pregap drop "
                        "to do so again");
  return Cue;
}
