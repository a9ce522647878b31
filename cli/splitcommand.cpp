/*
 * Runs the split from checked arguments to the final report. A plan is made and completed with the
 * source's tags, then its pieces are named; a dry run prints that list and stops, while a real run
 * turns it into jobs holding range, name, tag bytes and gain. Plan pieces, named pieces and jobs
 * share one index throughout, so none of these lists may be reordered or filtered alone. Names are
 * given last: first to the pieces, then to the files beside them.
 */
#include "splitcommand.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "dryrun.h"
#include "existingfiles.h"
#include "filename.h"
#include "mp3cut.h"
#include "optionchecks.h"
#include "piecefolders.h"
#include "piecetags.h"
#include "planfiles.h"
#include "planjson.h"
#include "playlist.h"
#include "pregap.h"
#include "printable.h"
#include "shortpiece.h"
#include "sidefiles.h"
#include "signalcleanup.h"
#include "sourcetags.h"
#include "splitplan.h"
#include "splitwriter.h"

using trimbrook::NativePath;
using trimbrook::TakePendingCleanupSignal;
using trimbrook::TCleanupSignalsHeld;
using trimbrook::TCutRequest;
using trimbrook::TMp3Source;
using trimbrook::Utf8Name;

namespace {

std::string OutputFolder(const TSplitArgs& Args)
{
  if (!Args.OutDir.empty())
    return Args.OutDir;
  // A bare "mix.mp3" has an empty parent path, which becomes "." here.
  const auto Folder = NativePath(Args.File).parent_path();
  return Folder.empty() ? std::string(".") : Utf8Name(Folder);
}

// Renders each piece's file name from the template and refuses the plan if two names are equal. It
// only looks at the disk and creates nothing, so a dry run can use it too.
std::vector<TPlannedPiece> NamePieces(const TSplitPlan& Plan, const TSplitArgs& Args, const std::string& Folder)
{
  std::vector<TPlannedPiece> Pieces;
  std::map<std::string, int64_t> Taken;  // name -> piece
  const int64_t Count = TrackCount(Plan);
  for (size_t i = 0; i < Plan.Pieces.size(); ++i) {
    const TPiece& Piece = Plan.Pieces[i];
    const int64_t n = PieceNumberAt(Plan, i);
    const TNameFields Fields{PieceNumber(n, Count), Piece.Title, Piece.Performer, Plan.Album.Title,
                             SourceBaseName(Args.File)};
    const std::string Name = PieceFileName(Args.NameTemplate, Fields);
    // The map keeps the first piece with a name, so the message can give both numbers. A template
    // without {n} gets here when two pieces share a title, for example.
    if (const auto [Other, Fresh] = Taken.emplace(Name, n); !Fresh)
      throw std::runtime_error("Pieces " + std::to_string(Other->second) + " and " + std::to_string(n) +
                               " would both be named \"" + Name + "\"; nothing was written (put {n} in --name)");
    // With an error code, exists does not throw; a path that cannot be looked up is listed as not
    // existing.
    std::error_code Error;
    const bool Exists = std::filesystem::exists(NativePath(Folder) / NativePath(Name), Error);
    Pieces.push_back({n, Piece.Start, Piece.End, Name, Piece.Title, Exists});
  }
  return Pieces;
}

TPieceTags TagsOf(const TSplitPlan& Plan, size_t Index, int32_t SampleRate)
{
  const TPiece& Planned = Plan.Pieces[Index];
  // Multiplies before dividing and rounds to the nearest millisecond: 1000000 samples at 44100 Hz
  // are 22675.7 ms, stored as 22676.
  const int64_t Milliseconds = std::llround(static_cast<double>(Planned.End - Planned.Start) * 1000.0 / SampleRate);
  return {Planned.Title,    Planned.Performer,  Plan.Album.Title,           Plan.Album.Performer, Plan.Album.Date,
          Plan.Album.Genre, Plan.Album.Comment, PieceNumberAt(Plan, Index), TrackCount(Plan),     Milliseconds};
}

std::vector<std::string> NamesOf(const std::vector<TPieceJob>& Jobs)
{
  std::vector<std::string> Names;
  for (const auto& Job : Jobs)
    Names.push_back(Job.Name);
  return Names;
}

// --playlist: the source's name with .m3u8, in the output folder.
std::string PlaylistPath(const TSplitArgs& Args, const std::string& Folder)
{
  return Utf8Name(NativePath(Folder) / NativePath(SourceBaseName(Args.File) + ".m3u8"));
}

// Takes times and titles from the plan but file names from the jobs, entry by entry. A title is
// "performer - title" if both are known, the title alone without a performer, and the base name of
// the piece's file without a title.
std::string PlaylistOf(const TSplitPlan& Plan, const std::vector<TPieceJob>& Jobs, int32_t SampleRate)
{
  std::vector<TPlaylistEntry> Entries;
  for (size_t i = 0; i < Jobs.size(); ++i) {
    const TPiece& Piece = Plan.Pieces[i];
    std::string Title =
        Piece.Performer.empty() || Piece.Title.empty() ? Piece.Title : Piece.Performer + " - " + Piece.Title;
    if (Title.empty())
      Title = SourceBaseName(Jobs[i].Name);
    // Adding half a second's samples rounds to whole seconds: at 44100 Hz, 66150 samples (1.5 s)
    // give 2 and 66149 give 1.
    Entries.push_back({Jobs[i].Name, Title, (Piece.End - Piece.Start + SampleRate / 2) / SampleRate});
  }
  return PlaylistText(Entries);
}

// The gain of each piece, set in its job; none without gain options.
std::vector<TPieceGain> PieceGainsOf(const TSplitArgs& Args, TMp3Source& Source, std::vector<TPieceJob>& Jobs)
{
  TPieceGainer Gainer(Args.Gain);
  // The empty result is a signal of its own: RunSplit reads it as no gain and leaves the gain text
  // out of its report.
  if (!Gainer.Changes())
    return {};
  std::vector<TSampleStretch> Stretches;
  for (const auto& Job : Jobs)
    Stretches.push_back({Job.Start, Job.End});
  // All stretches go in with one call, in job order, so that the gains can be handed back to the
  // jobs by index.
  auto Gains = Gainer.GainsOf(Args.File, Source, Stretches);
  for (size_t i = 0; i < Jobs.size(); ++i)
    Jobs[i].Gain = Gains[i].Change;
  return Gains;
}

}  // namespace

// The options write straight into Args when the command line is parsed, so Args must outlive the
// App's parsing.
CLI::App* AddSplitCommand(CLI::App& App, TSplitArgs& Args)
{
  auto* Split = App.add_subcommand("split", "Split one file into many pieces that play the source gaplessly in a row");
  Split->add_option("FILE", Args.File, "The MP3 file to split")->required()->check(NamedFileFault)->type_name("");
  AddPlanOptions(*Split, Args);
  Split->add_option("--out", Args.OutDir, "Folder of the pieces (default: the source's folder)")
      ->check(OutFolderFault)
      ->type_name("DIR");
  Split
      ->add_option(
          "--name", Args.NameTemplate,
          "Name template: {n} {title} {artist} {album} {source}, / for folders (default \"{source} {n} {title}\")")
      ->type_name("TEMPLATE");
  Split->add_flag("--tags", Args.CopyTags, "Give every piece the source's ID3v2 tags too (its picture included)");
  Split->add_flag("--id3v23", Args.Id3v23, "Write ID3v2.3 tags for old players (default ID3v2.4)");
  Split->add_flag("--playlist", Args.Playlist, "Write an M3U8 playlist of the pieces (SOURCE.m3u8 in --out)");
  Split->add_flag("--overwrite", Args.Overwrite, "Replace files that have a piece's name");
  auto* DryRun =
      Split->add_flag("--dry-run", Args.DryRun,
                      "Print the planned pieces and write none (--cue-out and --tracks-out still write the plan)");
  // The parser rejects --json without --dry-run, so RunSplit looks at Json only inside its dry-run
  // branch.
  Split->add_flag("--json", Args.Json, "Print the plan as JSON, one object a line, one line a piece")->needs(DryRun);
  AddPieceGainOptions(*Split, Args.Gain, true);
  Split->footer("Times: H:MM:SS.mmm, M:SS.mmm or seconds (12.5). Examples:\n"
                "  trimbrook-cut split album.mp3 --cue album.cue --out tracks\n"
                "  trimbrook-cut split book.mp3 --every 10:00 --name \"{source} part {n}\"\n"
                "  trimbrook-cut split show.mp3 --at-silences --min-silence 3 --dry-run\n"
                "  trimbrook-cut split book.mp3 --chapters --name \"{artist}/{album}/{n} {title}\"\n"
                "  trimbrook-cut split mix.mp3 --tracks pasted.txt --snap-to-silence 3 --playlist\n"
                "  trimbrook-cut split show.mp3 --at-silences --pieces 6 --cue-out show.cue --dry-run");
  return Split;
}

int RunSplit(const TSplitArgs& Args)
{
  // Both argument checks come before the source is opened, so a bad option fails without the cost
  // of reading a big file.
  CheckPlanArgs(Args, "split");
  CheckNameTemplate(Args.NameTemplate);
  TProgress Progress;
  TMp3Source Source(Args.File);
  const TSourceClock Clock = ClockOf(Source);
  TSplitPlan Plan = MakePlan(Args, Clock, Progress);
  // Must come before NamePieces, as the {artist} and {album} fields are taken from the completed
  // plan.
  TakeSourceTags(Plan, ReadSourceTags(Args.File));
  const std::string Folder = OutputFolder(Args);
  const auto Pieces = NamePieces(Plan, Args, Folder);
  TSideFiles SideFiles(Args.Overwrite);
  // Ends the run before any job, folder or writer exists. The listing goes to stdout, and the plan
  // files asked for are still written and named.
  if (Args.DryRun) {
    const std::string Listing = Args.Json ? PlanJsonLines(Pieces, Clock.SampleRate, Folder)
                                          : PlanTable(Pieces, Clock.SampleRate) + PregapNote(Plan, Clock.SampleRate);
    std::fputs(Listing.c_str(), stdout);
    AddPlanFiles(SideFiles, Plan, Args, Clock);
    SayWritten(SideFiles.Commit());
    return 0;
  }

  std::vector<TPieceJob> Jobs;
  const TPieceTagger Tagger(Args.File, Args.CopyTags, Args.Id3v23 ? TId3Version::V23 : TId3Version::V24);
  for (size_t i = 0; i < Pieces.size(); ++i)
    Jobs.push_back(
        {Pieces[i].Start, Pieces[i].End, Pieces[i].FileName, Tagger.Render(TagsOf(Plan, i, Clock.SampleRate)), {}});
  // Must precede Writer.Write, because it sets the gain inside the jobs that Write is given.
  const std::vector<TPieceGain> Gains = PieceGainsOf(Args, Source, Jobs);
  // Looks for taken names before any piece is written, so that a clash costs no long run; with
  // --overwrite there is nothing to ask.
  if (!Args.Overwrite)
    if (const std::string Taken = FirstTakenName(Folder, Jobs); !Taken.empty())
      throw TargetExists(Taken, "choose another --out or --name");
  CheckPieceFolders(Folder, NamesOf(Jobs));
  const TPieceFolders Out(Folder, NamesOf(Jobs));
  // The side files are prepared before the pieces, so a taken playlist or cue sheet name stops the
  // run while no piece has been written.
  AddPlanFiles(SideFiles, Plan, Args, Clock);
  if (Args.Playlist)
    SideFiles.Add(PlaylistPath(Args, Folder), PlaylistOf(Plan, Jobs, Clock.SampleRate), "choose another --out");
  TSplitWriter Writer(Source, Folder, Args.Overwrite);
  const int64_t Bytes = Writer.Write(Jobs, Progress);
  // From here to the report, a signal either takes the names back before
  // they are all given, or comes too late to: the run then ends as the
  // success it is, and reports it.
  const TCleanupSignalsHeld Held;
  // The pieces get their names first. If this throws, the side files are not named, so no playlist
  // appears for pieces that are absent.
  Writer.Commit();
  const auto SidePaths = SideFiles.Commit();
  for (size_t i = 0; i < Jobs.size(); ++i) {
    const auto& Job = Jobs[i];
    const std::string Path = Utf8Name(NativePath(Folder) / NativePath(Job.Name));
    // Gains is either empty or as long as Jobs, so the index test also keeps GainReports from
    // being read when no gain was asked for.
    const std::string Gain =
        i < Gains.size() ? PieceGainText(Gains[i], Writer.GainReports()[i], Args.Gain.TargetLufs, Clock.SampleRate)
                         : std::string();
    std::fprintf(stderr, "Wrote %s%s\n", Printable(Path).c_str(), Gain.c_str());
    TCutRequest Request;
    Request.Start = Job.Start;
    Request.End = Job.End;
    WarnAboutFfmpegLeadIn(Source, Request, Path);
  }
  SayWritten(SidePaths);
  std::fprintf(stderr, "%zu pieces, %.1f MB\n", Jobs.size(), static_cast<double>(Bytes) / 1e6);
  // Takes the signals that arrived while they were held, one by one until 0 says none is left, so
  // that the finished run still returns 0.
  while (TakePendingCleanupSignal() != 0) {
  }
  return 0;
}
