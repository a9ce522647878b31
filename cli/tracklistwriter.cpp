#include "tracklistwriter.h"

#include <cstdio>

#include "planwriting.h"
#include "timeparse.h"

namespace {

// A line end, a control character, or a # in front would make it another
// line, or none.
std::string OneLine(const std::string& Text)
{
  std::string Clean;
  for (const char C : Text)
    Clean += static_cast<unsigned char>(C) < 0x20 || C == 0x7F ? ' ' : C;
  return Clean;
}

}  // namespace

std::string ExactTime(int64_t Sample, const TSourceClock& Clock)
{
  const int64_t Whole = Sample / Clock.SampleRate;
  char Head[48];
  std::snprintf(Head, sizeof Head, "%lld:%02lld:%02lld", static_cast<long long>(Whole / 3600),
                static_cast<long long>(Whole / 60 % 60), static_cast<long long>(Whole % 60));
  const double Fraction = static_cast<double>(Sample % Clock.SampleRate) / Clock.SampleRate;
  std::string Text = Head;
  for (int Digits = 0; Digits <= 9; ++Digits) {
    char Decimals[32] = "";
    if (Digits > 0)
      std::snprintf(Decimals, sizeof Decimals, "%.*f", Digits, Fraction);
    // 0.99999 rounds up to 1.0: then the whole seconds above are one short.
    if (Digits > 0 && Decimals[0] != '0')
      continue;
    Text = std::string(Head) + (Digits > 0 ? Decimals + 1 : "");
    // As the list's reader will take it.
    if (Clock.SampleAt(TryParseCutTime(Text)->Seconds) == Sample)
      return Text;
  }
  return Text;
}

TListText TrackListText(const TSplitPlan& Plan, const TSourceClock& Clock)
{
  const TWrittenPlan Written = WrittenPlanOf(Plan);
  TListText List;
  if (!Written.Performer.empty() || !Written.Title.empty())
    List.Text += "# " + OneLine(Written.Performer) + (Written.Performer.empty() || Written.Title.empty() ? "" : " - ") +
                 OneLine(Written.Title) + "\n";
  // Artists on every line where one track has its own, or a reader would
  // take none of them apart.
  bool Own = false, Complete = true;
  for (const auto& Track : Written.Tracks) {
    Own = Own || !Track.Performer.empty();
    Complete = Complete && !Track.Title.empty() && !(Track.Performer.empty() && Written.Performer.empty());
  }
  const bool Artists = Own && Complete;
  for (size_t i = 0; i < Written.Tracks.size(); ++i) {
    const TWrittenTrack& Track = Written.Tracks[i];
    const int64_t Next = i + 1 < Written.Tracks.size() ? Written.Tracks[i + 1].Start : Clock.SampleCount;
    std::string Line = ExactTime(Track.Start, Clock);
    if (Track.End != Next)
      Line += " - " + ExactTime(Track.End, Clock);
    const std::string& Artist = Track.Performer.empty() ? Written.Performer : Track.Performer;
    const std::string Title = Artists ? Artist + " - " + Track.Title : Track.Title;
    if (!Title.empty())
      Line += " " + OneLine(Title);
    List.Text += Line + "\n";
  }
  if (Written.LeavesOutStart)
    List.Notes.push_back("the plan leaves out the audio before its first track; read the list with --pregap drop "
                         "to do so again");
  return List;
}
