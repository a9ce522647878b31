/*
 * Implements the chapters subcommand, which writes planned pieces into a file's tag as chapters,
 * or takes the chapters out. AddChaptersCommand binds the options to a TChaptersArgs, and
 * RunChapters checks them, opens the source, makes and prints the plan, then builds one tag for
 * either a replacement in place or a copy. The plan goes to stdout and the messages about the
 * outcome to stderr, so the list can be piped on its own.
 */
#include "chapterscommand.h"

#include <cstdio>

#include "chapterlist.h"
#include "existingfiles.h"
#include "markedtag.h"
#include "optionchecks.h"
#include "planfiles.h"
#include "printable.h"
#include "sidefiles.h"
#include "usage.h"

using trimbrook::TMp3Source;
using trimbrook::TTargetMode;

namespace {

void PrintChapters(const TSplitPlan& Plan, int32_t SampleRate)
{
  for (size_t i = 0; i < Plan.Pieces.size(); ++i) {
    const TPiece& Piece = Plan.Pieces[i];
    std::printf("%3zu  %s  %s  %s\n", i + 1, FormatSamples(Piece.Start, SampleRate).c_str(),
                FormatSamples(Piece.End, SampleRate).c_str(), Printable(Piece.Title).c_str());
  }
}

void CheckArgs(const TChaptersArgs& Args)
{
  // Both sides are equal when neither option or both are given: with no --out and no --in-place it
  // is true == true, with both it is false == false.
  if (Args.Out.empty() == !Args.InPlace)
    throw EUsage("chapters needs one of --out MARKED.mp3 and --in-place");
  // Removal needs no plan, so options that would describe one are refused instead of being
  // ignored.
  if (!Args.Remove)
    CheckPlanArgs(Args, "chapters");
  else if (!Args.CueSheet.empty() || !Args.TrackList.empty() || !Args.Every.empty() || Args.Count > 0 ||
           Args.AtSilences || Args.Chapters)
    throw EUsage("--remove takes the chapters out; it plans none");
}

}  // namespace

// The parser writes into Args by reference, so Args has to outlive the parsing.
CLI::App* AddChaptersCommand(CLI::App& App, TChaptersArgs& Args)
{
  auto* Chapters = App.add_subcommand(
      "chapters", "Mark the planned pieces as chapters of the file instead of cutting it (its audio untouched)");
  Chapters->add_option("FILE", Args.File, "The MP3 file to mark")->required()->check(NamedFileFault)->type_name("");
  AddPlanOptions(*Chapters, Args);
  auto* Out = Chapters->add_option("--out", Args.Out, "The marked copy")->type_name("MARKED.mp3");
  // The exclusion stops both being given at parse time; that one of them is given is left to
  // CheckArgs.
  Chapters->add_flag("--in-place", Args.InPlace, "Mark FILE itself: replaced in one step, or left as it was")
      ->excludes(Out);
  Chapters->add_flag("--remove", Args.Remove, "Take all chapters out instead");
  Chapters->add_flag("--id3v23", Args.Id3v23, "Write an ID3v2.3 tag for old players (default ID3v2.4)");
  Chapters->add_flag("--overwrite", Args.Overwrite, "Replace a file that has the name of --out");
  Chapters->add_flag("--dry-run", Args.DryRun, "Print the planned chapters and write nothing");
  Chapters->footer("Examples:\n"
                   "  trimbrook-cut chapters episode.mp3 --tracks chapters.txt --out marked.mp3\n"
                   "  trimbrook-cut chapters book.mp3 --every 10:00 --snap-to-silence --in-place\n"
                   "  trimbrook-cut chapters book.mp3 --remove --in-place");
  return Chapters;
}

int RunChapters(const TChaptersArgs& Args)
{
  CheckArgs(Args);
  // Asked before the source is opened and planned, so a taken name is reported without waiting for
  // that work. It holds for a dry run too.
  if (!Args.InPlace && !Args.Overwrite && NameTaken(Args.Out))
    throw TargetExists(Args.Out, "choose another --out, or --in-place");
  TProgress Progress;
  TMp3Source Source(Args.File);
  const TSourceClock Clock = ClockOf(Source);
  // Comes after TMp3Source has opened the file, because ReadChapters must be given a known regular
  // file. It also has to come before the tag is replaced, since the closing message counts the old
  // chapters.
  const auto Before = ReadChapters(Args.File);
  // Stays empty for --remove, so nothing is printed as a plan and the tag is built from no pieces.
  TSplitPlan Plan;
  if (!Args.Remove)
    Plan = MakePlan(Args, Clock, Progress);
  PrintChapters(Plan, Clock.SampleRate);
  TSideFiles SideFiles(Args.Overwrite);
  AddPlanFiles(SideFiles, Plan, Args, Clock);
  if (Args.DryRun) {
    SayWritten(SideFiles.Commit());
    return 0;
  }
  // With --out the copy is still made, as the caller asked for a file of that name.
  if (Args.Remove && Before.empty() && Args.InPlace) {
    std::fprintf(stderr, "\"%s\" has no chapters; it was left as it was\n", Printable(Args.File).c_str());
    return 0;
  }
  const auto Tag = MarkedTag(Source, Plan.Pieces, Args.Id3v23 ? TId3Version::V23 : TId3Version::V24);
  const std::string Target = Args.InPlace ? Args.File : Args.Out;
  // KeepExisting repeats the demand of the early name check at the moment of writing, in case the
  // name was taken meanwhile.
  if (Args.InPlace)
    Source.ReplaceTag(Tag);
  else
    Source.CopyWithTag(Tag, Args.Out, Args.Overwrite ? TTargetMode::ReplaceExisting : TTargetMode::KeepExisting);
  // Committed after the marked file, so an exception while writing that one leaves the side files
  // uncommitted.
  const auto SidePaths = SideFiles.Commit();
  if (Args.Remove)
    std::fprintf(stderr, "Wrote %s without chapters (%zu taken out)\n", Printable(Target).c_str(), Before.size());
  else if (Before.empty())
    std::fprintf(stderr, "Wrote %s with %zu chapter%s\n", Printable(Target).c_str(), Plan.Pieces.size(),
                 Plan.Pieces.size() == 1 ? "" : "s");
  else
    std::fprintf(stderr, "Wrote %s with %zu chapter%s (in place of %zu)\n", Printable(Target).c_str(),
                 Plan.Pieces.size(), Plan.Pieces.size() == 1 ? "" : "s", Before.size());
  SayWritten(SidePaths);
  return 0;
}
