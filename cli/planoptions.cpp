/*
 * Turns a command's options into a split plan. AddPlanOptions registers them with CLI11, which
 * refuses single faults and excluded pairs while parsing. CheckPlanArgs then refuses combinations
 * that parsing lets through, and has to run before MakePlan, because SourcePlan falls back to
 * silences when it finds no other source. MakePlan takes the pieces from SourcePlan and changes
 * that one plan in place: snapping, joining short pieces, then the pregap. Lengths stay text in
 * TPlanArgs until planning, when the source's clock is at hand.
 */
#include "planoptions.h"

#include <cstdio>

#include "chapterplan.h"
#include "cuesheet.h"
#include "filename.h"
#include "minlength.h"
#include "optionchecks.h"
#include "pregap.h"
#include "printable.h"
#include "silencesearch.h"
#include "silencesnap.h"
#include "usage.h"

using trimbrook::NativePath;
using trimbrook::Utf8Name;

namespace {

// A length for an option: a time that is more than nothing, not "end".
std::string LengthFault(const std::string& Text)
{
  // CLI11 takes a returned text as the error and an empty one as a pass. So "1:30" passes, while
  // "0", "end" and text that is no time get the message.
  const auto Time = TryParseCutTime(Text);
  if (!Time || Time->ToEnd || Time->Seconds <= 0)
    return "needs a length such as 5, 0.5 or 1:30, not '" + Text + "'";
  return {};
}

std::string PregapFault(const std::string& Text)
{
  return PregapModeOf(Text) ? std::string() : "needs first, own or drop, not '" + Text + "'";
}

// Expects text that LengthFault has passed: ToEnd is not looked at here, so "end" would not be
// noticed.
int64_t LengthOf(const std::string& Text, const TSourceClock& Clock)
{
  return Clock.SampleAt(ParseCutTime(Text).Seconds);
}

// The whole message goes through Printable, so file names and titles inside it are escaped too.
// The line break stays in the format, since Printable would write it out as \x0a.
void Warn(const std::string& Text)
{
  std::fprintf(stderr, "trimbrook-cut: warning: %s\n", Printable(Text).c_str());
}

// What the tuning did, said where the program says what it did.
void Say(const std::vector<std::string>& Lines)
{
  for (const auto& Line : Lines)
    std::fprintf(stderr, "%s\n", Printable(Line).c_str());
}

std::string FileNameOf(const std::string& Path)
{
  return Utf8Name(NativePath(Path).filename());
}

// Compares names without their folders: a sheet naming old/mix.mp3 is quiet for new/mix.mp3. A
// difference is only warned of, once for each name that differs, and the sheet's times are used
// all the same.
void WarnAboutOtherFiles(const TCueSheet& Sheet, const std::string& SheetName, const std::string& Mp3)
{
  for (const auto& Named : Sheet.FileNames)
    if (FileNameOf(Named) != FileNameOf(Mp3))
      Warn(SheetName + " names the file \"" + Named + "\"; cutting \"" + Mp3 + "\" by its times");
}

void WarnAboutSkippedLines(const TTrackList& List, const std::string& ListName)
{
  if (List.Skipped.empty())
    return;
  std::string Text = ListName + ": " + std::to_string(List.Skipped.size()) + " line" +
                     (List.Skipped.size() == 1 ? "" : "s") + " without a time skipped:";
  std::fprintf(stderr, "trimbrook-cut: warning: %s\n", Printable(Text).c_str());
  // Each skipped line is printed by a call of its own, because a line break put into Text would
  // come out escaped.
  for (const auto& Line : List.Skipped)
    std::fprintf(stderr, "  line %d: %s\n", Line.Line, Printable(Line.Text).c_str());
}

TSilenceRule RuleOf(const TPlanArgs& Args, bool ForSnapping)
{
  // Snapping takes 0.5 s unless --min-silence was given; a split at silences takes MinSilence,
  // which is 2 s by default. With --every 10:00 --snap-to-silence --min-silence 1, the rule is 1
  // s.
  const std::string& Length = !ForSnapping || Args.MinSilenceGiven ? Args.MinSilence : SnapMinSilence;
  // --min-silence has no check at its option, so "end" is refused here, once planning has begun.
  const TCutTime MinLength = ParseCutTime(Length);
  if (MinLength.ToEnd)
    throw EUsage("--min-silence needs a length, not 'end'");
  return {MinLength.Seconds, Args.ThresholdDbfs};
}

TSplitPlan PlanAtSilences(const TPlanArgs& Args, const TSourceClock& Clock, TProgress& Progress)
{
  const TSilenceRule Rule = RuleOf(Args, false);
  auto Silences = SearchSilences(Args.File, Rule, Clock, Progress);
  // The inner silences are what counts for splitting, so the checks below use this number and not
  // the size of Silences.
  const size_t Found = InnerSilences(Silences, Clock);
  if (Found == 0)
    throw std::runtime_error("No silence " + Described(Rule) + " found inside the audio; nothing was written");
  std::fprintf(stderr, "Found %zu silence%s %s\n", Found, Found == 1 ? "" : "s", Described(Rule).c_str());
  if (Args.Pieces > 0) {
    // N pieces need N - 1 split points: --pieces 5 with 3 silences found stops here, as 4 are
    // wanted. Pieces is above 0 in this branch, so the cast to an unsigned type never sees a
    // negative number.
    const size_t Wanted = static_cast<size_t>(Args.Pieces - 1);
    if (Found < Wanted)
      throw std::runtime_error("Only " + std::to_string(Found) + " silence" + (Found == 1 ? "" : "s") + " " +
                               Described(Rule) + " found, too few for " + std::to_string(Args.Pieces) +
                               " pieces; nothing was written (a shorter --min-silence or a higher --threshold "
                               "finds more)");
    Silences = LongestSilences(Silences, Wanted, Clock);
    std::fprintf(stderr, "Splitting at the %zu longest\n", Wanted);
  }
  // Without --keep-silence nothing is kept of a trimmed silence.
  const int64_t Keep = Args.KeepSilence.empty() ? 0 : LengthOf(Args.KeepSilence, Clock);
  return PlanAtSilences(Silences, TSilenceCut{Args.TrimSilence, Keep}, Clock);
}

TSplitPlan PlanAtChapters(const TPlanArgs& Args, const TSourceClock& Clock)
{
  const TChapterList List = ReadChapterList(Args.File);
  // The notes from reading are printed before planning starts, so they are seen even if
  // PlanFromChapters throws. Those from planning are gathered apart and follow.
  for (const auto& Note : List.Notes)
    Warn("\"" + Args.File + "\": " + Note);
  std::vector<std::string> Notes;
  TSplitPlan Plan = PlanFromChapters(List, Args.File, Clock, Notes);
  for (const auto& Note : Notes)
    Warn("\"" + Args.File + "\": " + Note);
  return Plan;
}

// The options exclude each other, so the order of these tests decides nothing on a parsed command
// line. Silences come last without a test of AtSilences, which relies on CheckPlanArgs having made
// sure that some source was given.
TSplitPlan SourcePlan(const TPlanArgs& Args, const TSourceClock& Clock, TProgress& Progress)
{
  if (!Args.CueSheet.empty()) {
    const TCueSheet Sheet = ReadCueSheet(Args.CueSheet);
    WarnAboutOtherFiles(Sheet, Args.CueSheet, Args.File);
    return PlanFromCueSheet(Sheet, Args.CueSheet, Clock);
  }
  if (!Args.TrackList.empty()) {
    // The option says what not to do, so it is turned round for the reader: artists are split off
    // unless --no-artist-split is given.
    const TTrackList List = ReadTrackList(Args.TrackList, {!Args.NoArtistSplit});
    WarnAboutSkippedLines(List, Args.TrackList);
    return PlanFromTrackList(List.Tracks, Args.TrackList, Clock);
  }
  if (!Args.Every.empty()) {
    const TCutTime Length = ParseCutTime(Args.Every);
    if (Length.ToEnd)
      throw EUsage("--every needs a length, not 'end'");
    return PlanEveryPiece(Clock.SampleOf(Length), Clock);
  }
  if (Args.Count > 0)
    return PlanPieceCount(Args.Count, Clock);
  if (Args.Chapters)
    return PlanAtChapters(Args, Clock);
  return PlanAtSilences(Args, Clock, Progress);
}

// ApplyPregap goes by the first piece's start alone. This test keeps it away from plans made by
// length, count or silences, where a late start is no pregap.
bool HasPregap(const TPlanArgs& Args)
{
  return !Args.CueSheet.empty() || !Args.TrackList.empty() || Args.Chapters;
}

}  // namespace

// The clock's function holds Source by reference, so Source has to outlive the clock and any copy
// of it.
TSourceClock ClockOf(const trimbrook::TMp3Source& Source)
{
  return {Source.SampleRate(), Source.SampleCount(), [&Source](double Seconds) { return Source.SampleAt(Seconds); }};
}

void AddPlanOptions(CLI::App& Command, TPlanArgs& Args)
{
  auto* Cue = Command.add_option("--cue", Args.CueSheet, "Tracks from a cue sheet (each from its INDEX 01)")
                  ->type_name("SHEET");
  auto* Tracks =
      Command
          .add_option("--tracks", Args.TrackList,
                      "Tracks from a text file, as pasted: 'START TITLE', 'START - END TITLE', 'TITLE START', "
                      "'[6:39] TITLE', '5. 16:23 TITLE' a line")
          ->type_name("LIST");
  auto* Every = Command.add_option("--every", Args.Every, "Pieces of this length (the last one is the rest)")
                    ->check(PieceLengthFault)
                    ->type_name("DURATION");
  auto* Count = Command.add_option("--count", Args.Count, "This many pieces of equal length")
                    ->check(PieceCountFault)
                    ->type_name("N");
  auto* Silences = Command.add_flag("--at-silences", Args.AtSilences, "Split in the middle of each silence");
  auto* Chapters = Command.add_flag("--chapters", Args.Chapters,
                                    "Split at the file's own chapters (ID3v2 CHAP), titled as they are");
  const std::vector<CLI::Option*> Sources{Cue, Tracks, Every, Count, Silences, Chapters};
  // Every pair is excluded, whichever of the two comes first. An option is not paired with itself,
  // which CLI11 refuses.
  for (auto* Source : Sources)
    for (auto* Other : Sources)
      if (Source != Other)
        Source->excludes(Other);
  // MinSilence has a default, so its text cannot tell a typed "2" from none at all. The callback
  // records that the option was given, for RuleOf and CheckPlanArgs.
  Command.add_option("--min-silence", Args.MinSilence, "Shortest silence that splits (default 2 s; 0.5 s to snap to)")
      ->each([&Args](const std::string&) { Args.MinSilenceGiven = true; })
      ->type_name("DURATION");
  Command.add_option("--threshold", Args.ThresholdDbfs, "Level in dBFS below which it is silent (default -50)")
      ->check(ThresholdFault)
      ->each([&Args](const std::string&) { Args.ThresholdGiven = true; })
      ->type_name("DBFS");
  Command.add_option("--pieces", Args.Pieces, "With --at-silences: this many pieces, at the longest silences")
      ->check(PieceCountFault)
      ->needs(Silences)
      ->type_name("N");
  auto* Trim =
      Command.add_flag("--trim-silence", Args.TrimSilence, "Leave the silence at both ends of every piece out")
          ->needs(Silences);
  // Needing --trim-silence brings in --at-silences as well, since that option needs it in turn.
  Command.add_option("--keep-silence", Args.KeepSilence, "With --trim-silence: keep up to this much of each silence")
      ->check(LengthFault)
      ->needs(Trim)
      ->type_name("DURATION");
  // The window may be left out: the bare option stores "5". Without the option SnapWindow stays
  // empty, which MakePlan reads as no snapping.
  Command
      .add_option("--snap-to-silence", Args.SnapWindow,
                  "Move each split point to the middle of the nearest silence within WINDOW (default 5 s)")
      ->expected(0, 1)
      ->default_str("5")
      ->check(LengthFault)
      ->excludes(Silences)
      ->type_name("[WINDOW]");
  Command.add_option("--min-length", Args.MinLength, "Join a piece shorter than this to its neighbour")
      ->check(LengthFault)
      ->type_name("DURATION");
  Command
      .add_option("--pregap", Args.Pregap,
                  "Audio before the first track of a sheet, a list or the chapters: first (joined to it, the "
                  "default), own (a piece), drop")
      ->check(PregapFault)
      ->type_name("first|own|drop");
  Command
      .add_flag("--no-artist-split", Args.NoArtistSplit, "Keep 'Artist - Title' in a track list whole, as the title")
      ->needs(Tracks);
  Command.add_option("--cue-out", Args.CueOut, "Write the plan as a cue sheet too")->type_name("SHEET");
  Command.add_option("--tracks-out", Args.TracksOut, "Write the plan as a track list too")->type_name("LIST");
}

void CheckPlanArgs(const TPlanArgs& Args, const std::string& Command)
{
  if (Args.CueSheet.empty() && Args.TrackList.empty() && Args.Every.empty() && Args.Count == 0 && !Args.AtSilences &&
      !Args.Chapters)
    throw EUsage(Command + " needs one of --cue, --tracks, --every, --count, --at-silences, --chapters");
  const bool Snapping = !Args.SnapWindow.empty();
  if ((Args.MinSilenceGiven || Args.ThresholdGiven) && !Args.AtSilences && !Snapping)
    throw EUsage("--min-silence and --threshold take effect only with --at-silences or --snap-to-silence");
  // The text is compared with the default, so a typed "--pregap first" passes with any source,
  // while "--pregap drop" with --every is refused.
  if (Args.Pregap != "first" && !HasPregap(Args))
    throw EUsage("--pregap takes effect only with --cue, --tracks or --chapters");
}

// The order of the steps matters. Joining comes after snapping, so it judges pieces by the lengths
// they end up with. The pregap comes last, so neither step sees it as a piece: with --min-length 5
// --pregap own, a pregap of 2 s stays piece 0 and is not joined to track 1.
TSplitPlan MakePlan(const TPlanArgs& Args, const TSourceClock& Clock, TProgress& Progress)
{
  TSplitPlan Plan = SourcePlan(Args, Clock, Progress);
  if (!Args.SnapWindow.empty()) {
    // The file is searched even when the plan came from a sheet or a list. Finding no silence is
    // not an error at this point, unlike in PlanAtSilences.
    const TSilenceRule Rule = RuleOf(Args, true);
    const auto Silences = SearchSilences(Args.File, Rule, Clock, Progress);
    std::fprintf(stderr, "Snapping to the %zu silence%s %s within %s\n", Silences.size(),
                 Silences.size() == 1 ? "" : "s", Described(Rule).c_str(),
                 FormatSamples(LengthOf(Args.SnapWindow, Clock), Clock.SampleRate).c_str());
    Say(SnapToSilences(Plan, Silences, LengthOf(Args.SnapWindow, Clock), Clock));
  }
  if (!Args.MinLength.empty())
    Say(JoinShortPieces(Plan, LengthOf(Args.MinLength, Clock), Clock.SampleRate));
  // Args.Pregap has to be one of the three words, as the result is dereferenced unchecked. The
  // default is one, and PregapFault refuses others while parsing.
  if (HasPregap(Args))
    ApplyPregap(Plan, *PregapModeOf(Args.Pregap));
  return Plan;
}
