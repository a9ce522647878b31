#include "splitcommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "audiolevels.h"
#include "dryrun.h"
#include "existingfiles.h"
#include "filename.h"
#include "mp3cut.h"
#include "optionchecks.h"
#include "outputfolder.h"
#include "piecetags.h"
#include "planjson.h"
#include "printable.h"
#include "shortpiece.h"
#include "signalcleanup.h"
#include "splitplan.h"
#include "splitwriter.h"
#include "usage.h"

using trimbrook::NativePath;
using trimbrook::TakePendingCleanupSignal;
using trimbrook::TCleanupSignalsHeld;
using trimbrook::TCutRequest;
using trimbrook::TMp3Source;
using trimbrook::Utf8Name;

namespace {

// 10 ms: fine enough to cut in the middle of a pause, coarse enough that an
// hour's envelope stays small.
constexpr int32_t LevelBinsPerSecond = 100;

TSourceClock ClockOf(const TMp3Source& Source)
{
  return {Source.SampleRate(), Source.SampleCount(), [&Source](double Seconds) { return Source.SampleAt(Seconds); }};
}

std::string FileNameOf(const std::string& Path)
{
  return Utf8Name(NativePath(Path).filename());
}

void WarnAboutOtherFiles(const TCueSheet& Sheet, const std::string& SheetName, const std::string& Mp3)
{
  for (const auto& Named : Sheet.FileNames)
    if (FileNameOf(Named) != FileNameOf(Mp3))
      std::fprintf(stderr, "trimbrook-cut: warning: %s names the file \"%s\"; cutting \"%s\" by its times\n",
                   Printable(SheetName).c_str(), Printable(Named).c_str(), Printable(Mp3).c_str());
}

// Damage is passed over, and the search goes on behind it: what it says
// of the file is where there was none to search.
void WarnAboutDamage(const TLevelEnvelope& Levels, const std::string& File)
{
  for (const TDamage& Damage : Levels.Damage) {
    char Length[48] = "of a length not known";
    if (Damage.End > Damage.Start)
      std::snprintf(Length, sizeof Length, "%.3f s long",
                    static_cast<double>(Damage.End - Damage.Start) / Levels.SampleRate);
    std::fprintf(stderr,
                 "trimbrook-cut: warning: \"%s\" holds no audio at %s (damage or foreign data, %s); the search for "
                 "silences went on behind it\n",
                 Printable(File).c_str(), FormatSamples(Damage.Start, Levels.SampleRate).c_str(), Length);
  }
}

// The silences the levels show, on the source's own sample count: the
// decoder's count can differ from the analysis' by a few samples at the end.
std::vector<TSilence> SilencesOf(const TSplitArgs& Args, const TSourceClock& Clock, TProgress& Progress)
{
  const TCutTime MinLength = ParseCutTime(Args.MinSilence);
  if (MinLength.ToEnd)
    throw EUsage("--min-silence needs a length, not 'end'");
  const double MinSeconds = MinLength.Seconds;
  const TLevelEnvelope Levels =
      DecodeLevels(Args.File, Clock.SampleRate / LevelBinsPerSecond, nullptr,
                   [&](const TLevelEnvelope& SoFar) { Progress.Searching(SoFar.SampleCount, Clock.SampleCount); });
  Progress.Finish();
  WarnAboutDamage(Levels, Args.File);
  auto Silences = FindSilences(Levels, Args.ThresholdDbfs, MinSeconds);
  for (auto& Silence : Silences) {
    Silence.Start = std::min(Silence.Start, Clock.SampleCount);
    Silence.End = Silence.End >= Levels.SampleCount ? Clock.SampleCount : std::min(Silence.End, Clock.SampleCount);
  }
  return Silences;
}

size_t InnerSilences(const std::vector<TSilence>& Silences, const TSourceClock& Clock)
{
  return static_cast<size_t>(std::count_if(Silences.begin(), Silences.end(), [&](const TSilence& Silence) {
    return Silence.Start > 0 && Silence.End < Clock.SampleCount;
  }));
}

std::string SilenceRule(const TSplitArgs& Args)
{
  char Text[96];
  std::snprintf(Text, sizeof Text, "of at least %s s below %g dBFS", Args.MinSilence.c_str(), Args.ThresholdDbfs);
  return Text;
}

TSplitPlan MakePlan(const TSplitArgs& Args, const TSourceClock& Clock, TProgress& Progress)
{
  if (!Args.CueSheet.empty()) {
    const TCueSheet Sheet = ReadCueSheet(Args.CueSheet);
    WarnAboutOtherFiles(Sheet, Args.CueSheet, Args.File);
    return PlanFromCueSheet(Sheet, Args.CueSheet, Clock);
  }
  if (!Args.TrackList.empty())
    return PlanFromTrackList(ReadTrackList(Args.TrackList), Args.TrackList, Clock);
  if (!Args.Every.empty()) {
    const TCutTime Length = ParseCutTime(Args.Every);
    if (Length.ToEnd)
      throw EUsage("--every needs a length, not 'end'");
    return PlanEveryPiece(Clock.SampleOf(Length), Clock);
  }
  if (Args.Count > 0)
    return PlanPieceCount(Args.Count, Clock);
  const auto Silences = SilencesOf(Args, Clock, Progress);
  const size_t Found = InnerSilences(Silences, Clock);
  if (Found == 0)
    throw std::runtime_error("No silence " + SilenceRule(Args) + " found inside the audio; nothing was written");
  std::fprintf(stderr, "Found %zu silence%s %s\n", Found, Found == 1 ? "" : "s", SilenceRule(Args).c_str());
  return PlanAtSilences(Silences, Args.TrimSilence, Clock);
}

std::string OutputFolder(const TSplitArgs& Args)
{
  if (!Args.OutDir.empty())
    return Args.OutDir;
  const auto Folder = NativePath(Args.File).parent_path();
  return Folder.empty() ? std::string(".") : Utf8Name(Folder);
}

std::vector<TPlannedPiece> NamePieces(const TSplitPlan& Plan, const TSplitArgs& Args, const std::string& Folder)
{
  std::vector<TPlannedPiece> Pieces;
  std::map<std::string, int64_t> Taken;  // name -> piece
  const int64_t Count = static_cast<int64_t>(Plan.Pieces.size());
  for (int64_t n = 1; n <= Count; ++n) {
    const TPiece& Piece = Plan.Pieces[static_cast<size_t>(n - 1)];
    const TNameFields Fields{PieceNumber(n, Count), Piece.Title, Piece.Performer, Plan.Album.Title,
                             SourceBaseName(Args.File)};
    const std::string Name = PieceFileName(Args.NameTemplate, Fields);
    if (const auto [Other, Fresh] = Taken.emplace(Name, n); !Fresh)
      throw std::runtime_error("Pieces " + std::to_string(Other->second) + " and " + std::to_string(n) +
                               " would both be named \"" + Name + "\"; nothing was written (put {n} in --name)");
    std::error_code Error;
    const bool Exists = std::filesystem::exists(NativePath(Folder) / NativePath(Name), Error);
    Pieces.push_back({n, Piece.Start, Piece.End, Name, Piece.Title, Exists});
  }
  return Pieces;
}

TPieceTags TagsOf(const TSplitPlan& Plan, const TPlannedPiece& Piece, int32_t SampleRate)
{
  const TPiece& Planned = Plan.Pieces[static_cast<size_t>(Piece.Number - 1)];
  const int64_t Milliseconds = std::llround(static_cast<double>(Piece.End - Piece.Start) * 1000.0 / SampleRate);
  return {Planned.Title,        Planned.Performer, Plan.Album.Title,
          Plan.Album.Performer, Plan.Album.Date,   Plan.Album.Genre,
          Plan.Album.Comment,   Piece.Number,      static_cast<int64_t>(Plan.Pieces.size()),
          Milliseconds};
}

}  // namespace

CLI::App* AddSplitCommand(CLI::App& App, TSplitArgs& Args)
{
  auto* Split = App.add_subcommand("split", "Split one file into many pieces that play the source gaplessly in a row");
  Split->add_option("FILE", Args.File, "The MP3 file to split")->required()->check(NamedFileFault)->type_name("");
  auto* Cue =
      Split->add_option("--cue", Args.CueSheet, "Tracks from a cue sheet (each from its INDEX 01)")->type_name("SHEET");
  auto* Tracks = Split
                     ->add_option("--tracks", Args.TrackList,
                                  "Tracks from a text file: one 'START [TITLE]' or 'START - END [TITLE]' a line")
                     ->type_name("LIST");
  auto* Every = Split->add_option("--every", Args.Every, "Pieces of this length (the last one is the rest)")
                    ->check(PieceLengthFault)
                    ->type_name("DURATION");
  auto* Count = Split->add_option("--count", Args.Count, "This many pieces of equal length")
                    ->check(PieceCountFault)
                    ->type_name("N");
  auto* Silences = Split->add_flag("--at-silences", Args.AtSilences, "Split in the middle of each silence");
  const std::vector<CLI::Option*> Sources{Cue, Tracks, Every, Count, Silences};
  for (auto* Source : Sources)
    for (auto* Other : Sources)
      if (Source != Other)
        Source->excludes(Other);
  Split->add_option("--min-silence", Args.MinSilence, "Shortest silence that splits (default 2 s)")
      ->type_name("DURATION")
      ->needs(Silences);
  Split->add_option("--threshold", Args.ThresholdDbfs, "Level in dBFS below which it is silent (default -50)")
      ->check(ThresholdFault)
      ->type_name("DBFS")
      ->needs(Silences);
  Split->add_flag("--trim-silence", Args.TrimSilence, "Leave the silence at both ends of every piece out")
      ->needs(Silences);
  Split->add_option("--out", Args.OutDir, "Folder of the pieces (default: the source's folder)")
      ->check(OutFolderFault)
      ->type_name("DIR");
  Split
      ->add_option("--name", Args.NameTemplate,
                   "Name template: {n} {title} {artist} {album} {source} (default \"{source} {n} {title}\")")
      ->type_name("TEMPLATE");
  Split->add_flag("--tags", Args.CopyTags, "Give every piece the source's ID3v2 tags too (its picture included)");
  Split->add_flag("--id3v23", Args.Id3v23, "Write ID3v2.3 tags for old players (default ID3v2.4)");
  Split->add_flag("--overwrite", Args.Overwrite, "Replace files that have a piece's name");
  auto* DryRun = Split->add_flag("--dry-run", Args.DryRun, "Print the planned pieces and write nothing");
  Split->add_flag("--json", Args.Json, "Print the plan as JSON, one object a line, one line a piece")->needs(DryRun);
  Split->footer("Times: H:MM:SS.mmm, M:SS.mmm or seconds (12.5). Examples:\n"
                "  trimbrook-cut split album.mp3 --cue album.cue --out tracks\n"
                "  trimbrook-cut split book.mp3 --every 10:00 --name \"{source} part {n}\"\n"
                "  trimbrook-cut split show.mp3 --at-silences --min-silence 3 --dry-run");
  return Split;
}

int RunSplit(const TSplitArgs& Args)
{
  if (Args.CueSheet.empty() && Args.TrackList.empty() && Args.Every.empty() && Args.Count == 0 && !Args.AtSilences)
    throw EUsage("split needs one of --cue, --tracks, --every, --count, --at-silences");
  CheckNameTemplate(Args.NameTemplate);
  TProgress Progress;
  TMp3Source Source(Args.File);
  const TSourceClock Clock = ClockOf(Source);
  const TSplitPlan Plan = MakePlan(Args, Clock, Progress);
  const std::string Folder = OutputFolder(Args);
  const auto Pieces = NamePieces(Plan, Args, Folder);
  if (Args.DryRun) {
    const std::string Listing =
        Args.Json ? PlanJsonLines(Pieces, Clock.SampleRate, Folder) : PlanTable(Pieces, Clock.SampleRate);
    std::fputs(Listing.c_str(), stdout);
    return 0;
  }

  std::vector<TPieceJob> Jobs;
  const TPieceTagger Tagger(Args.File, Args.CopyTags, Args.Id3v23 ? TId3Version::V23 : TId3Version::V24);
  for (const auto& Piece : Pieces)
    Jobs.push_back({Piece.Start, Piece.End, Piece.FileName, Tagger.Render(TagsOf(Plan, Piece, Clock.SampleRate))});
  if (!Args.Overwrite)
    if (const std::string Taken = FirstTakenName(Folder, Jobs); !Taken.empty())
      throw TargetExists(Taken, "choose another --out or --name");
  const TOutputFolder Out(Folder);
  TSplitWriter Writer(Source, Folder, Args.Overwrite);
  const int64_t Bytes = Writer.Write(Jobs, Progress);
  // From here to the report, a signal either takes the names back before
  // they are all given, or comes too late to: the run then ends as the
  // success it is, and reports it.
  const TCleanupSignalsHeld Held;
  Writer.Commit();
  for (const auto& Job : Jobs) {
    const std::string Path = Utf8Name(NativePath(Folder) / NativePath(Job.Name));
    std::fprintf(stderr, "Wrote %s\n", Printable(Path).c_str());
    TCutRequest Request;
    Request.Start = Job.Start;
    Request.End = Job.End;
    WarnAboutFfmpegLeadIn(Source, Request, Path);
  }
  std::fprintf(stderr, "%zu pieces, %.1f MB\n", Jobs.size(), static_cast<double>(Bytes) / 1e6);
  while (TakePendingCleanupSignal() != 0) {
  }
  return 0;
}
