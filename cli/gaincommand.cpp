/*
 * Changes the level of whole MP3 files in steps, or writes only their ReplayGain tags. RunGain
 * checks the arguments, makes a plan for each file and then lets GainOne carry the plans out one
 * by one. The steps are the same for all files with --db and --steps, come from Measure with
 * --normalize, and are read from the file's own tag by GainOne with --undo. Args.Files, Plans and
 * Failed run in parallel: one index means the same file in all three.
 */
#include "gaincommand.h"

#include <cstdio>
#include <filesystem>

#include "filename.h"
#include "gaintags.h"
#include "gaintext.h"
#include "loudness.h"
#include "mp3cut.h"
#include "optionchecks.h"
#include "outputfolder.h"
#include "printable.h"
#include "usage.h"

using trimbrook::NativePath;
using trimbrook::TFileGain;
using trimbrook::TGainReport;
using trimbrook::TMp3Source;
using trimbrook::Utf8Name;

namespace {

// What one file gets.
struct TFilePlan {
  // Signed. With --undo it stays 0 until GainOne has read the record.
  int32_t Steps = 0;
  std::optional<TLoudness> Before;     // measured by --normalize
  std::optional<TNormalizing> Chosen;  // its choice
  std::optional<TLoudness> Album;      // the album's, in album mode
};

void CheckArguments(const TGainArgs& Args)
{
  // Db and Steps are optionals, so what counts is that they were given: --steps 0 is a way too.
  // The parser already refuses two ways together; this also finds none at all.
  const int Ways = (Args.Db ? 1 : 0) + (Args.Steps ? 1 : 0) + (Args.Normalize ? 1 : 0) + (Args.Undo ? 1 : 0);
  if (Ways != 1)
    throw EUsage("gain needs one of --db, --steps, --normalize, --undo");
  // True when both are missing or both are given: an empty OutDir without --in-place compares true
  // with true, a folder with --in-place false with false.
  if (Args.OutDir.empty() == !Args.InPlace)
    throw EUsage("gain needs one of --out DIR (new files) or --in-place (the files themselves)");
  if (Args.TagOnly && !Args.Normalize)
    throw EUsage("--tag-only writes the ReplayGain values that --normalize measures: give --normalize too");
}

std::string TargetOf(const std::string& File, const TGainArgs& Args)
{
  if (Args.InPlace)
    return File;
  // Only the last part of the path is kept: music/a.mp3 with --out new becomes a.mp3 in new.
  return Utf8Name(NativePath(Args.OutDir) / NativePath(File).filename());
}

// --normalize measures every file first: album mode needs them all.
std::vector<TFilePlan> Measure(const TGainArgs& Args, std::vector<std::string>& Failed)
{
  std::vector<TFilePlan> Plans(Args.Files.size());
  std::vector<TLoudnessMeter> Meters;
  for (size_t i = 0; i < Args.Files.size(); ++i) {
    try {
      // One stretch is asked for, so the meter wanted is the first.
      auto Measured = MeasureStretches(Args.Files[i], {TSampleStretch{}});
      Plans[i].Before = Measured[0].Result();
      // The result is taken before the meter is moved away. Meters has no entry for a file that
      // failed, so its indexes are not those of Args.Files.
      Meters.push_back(std::move(Measured[0]));
    } catch (const std::exception& Error) {
      // An album's loudness needs every file, so one failure ends the run while nothing is written
      // yet. Otherwise the message waits in Failed until RunGain reaches the file.
      if (Args.Album)
        throw std::runtime_error(std::string(Error.what()) +
                                 "; the album's loudness is not known, nothing was written");
      Failed[i] = Error.what();
    }
  }
  const std::optional<TLoudness> Album = Args.Album ? std::optional(TLoudnessMeter::Together(Meters)) : std::nullopt;
  for (auto& Plan : Plans) {
    // A file that could not be measured keeps its default plan, which RunGain does not carry out.
    if (!Plan.Before)
      continue;
    Plan.Album = Album;
    const TNormalizing Chosen = NormalizingSteps(Album ? *Album : *Plan.Before, Args.TargetLufs, Args.AllowClipping);
    // In album mode every file takes the album's steps; its own loudness follows.
    Plan.Chosen = Chosen;
    // The figures chosen for the album are replaced by the file's own: a file at -20 LUFS that
    // takes +2 steps is reported at about -17, whatever the album reaches.
    Plan.Chosen->Lufs = Plan.Before->Lufs + Chosen.Steps * trimbrook::DecibelsPerStep;
    Plan.Chosen->PeakDbfs = Plan.Before->PeakDbfs() + Chosen.Steps * trimbrook::DecibelsPerStep;
    // With --tag-only the audio gets no steps, though Chosen still holds what normalising would
    // have taken.
    Plan.Steps = Args.TagOnly ? 0 : Chosen.Steps;
  }
  return Plans;
}

TReplayGainValues ReplayGainOf(const TLoudness& Loudness, double TargetLufs)
{
  // At a target of -18, a file of -21.3 LUFS gets +3.3 dB. A silent one gets 0 instead of a
  // difference from a loudness it does not have.
  return {Loudness.Silent() ? 0.0 : TargetLufs - Loudness.Lufs, Loudness.Peak};
}

std::string TagOnlyText(const TFilePlan& Plan, double TargetLufs)
{
  char Text[160];
  std::snprintf(Text, sizeof Text, "ReplayGain track %+.2f dB", ReplayGainOf(*Plan.Before, TargetLufs).GainDb);
  // Copies Text into the line, which frees the buffer for the album's part.
  std::string Line = LoudnessText(*Plan.Before) + "; " + Text;
  if (Plan.Album) {
    std::snprintf(Text, sizeof Text, ", album %+.2f dB", ReplayGainOf(*Plan.Album, TargetLufs).GainDb);
    Line += Text;
  }
  return Line + " written, the audio left as it is";
}

// Gains one file as planned; returns its report line.
std::string GainOne(const std::string& File, const TGainArgs& Args, TFilePlan Plan)
{
  const std::string Target = TargetOf(File, Args);
  std::error_code Error;
  // Compares the files behind the names, so --out with the file's own folder is caught however it
  // is spelt. The new file usually does not exist yet; the Error overload turns that into false
  // instead of an exception.
  if (!Args.InPlace && std::filesystem::equivalent(NativePath(File), NativePath(Target), Error))
    throw std::runtime_error("the new file would replace the file itself; give another --out, or --in-place");
  TMp3Source Source(File);
  TTagChange Change;
  std::string Warning;
  if (Args.Undo) {
    const TGainRecord Record = ReadGainRecord(File);
    if (Record.Steps == 0)
      throw std::runtime_error(
          "no gain of trimbrook-cut is recorded in it (TXXX TRIMBROOK_GAIN_STEPS); nothing to undo");
    // A record of +3 is undone by -3. Plan is a copy, so the caller's stays as it was.
    Plan.Steps = -Record.Steps;
    Change.Undo = true;
    if (Record.Clamped > 0)
      Warning = "; " + std::to_string(Record.Clamped) +
                " granules were clamped by the gain undone: they keep what clamping took from them, the rest is "
                "as before";
  }
  TFileGain Gain;
  Gain.Steps = Plan.Steps;
  if (Args.TagOnly) {
    // Change.Steps stays 0 here, so RenderGainTag leaves the record of earlier gains alone and
    // writes just the ReplayGain values.
    Change.Track = ReplayGainOf(*Plan.Before, Args.TargetLufs);
    if (Plan.Album)
      Change.Album = ReplayGainOf(*Plan.Album, Args.TargetLufs);
  } else if (Plan.Steps == 0) {
    // Nothing would change, so the file is not rewritten. With --out the run goes on, since the
    // new file is still wanted, and no new tag is rendered for it.
    if (Args.InPlace)
      return "0 steps, left as it is";
  } else {
    Change.Steps = Plan.Steps;
    // The record counts the granules the gain clamped, once it knows them.
    Gain.Id3v2TagAfter = [&](const TGainReport& Done) {
      // Without clamping, the tag rendered before the gain still holds; otherwise it is rendered
      // again with the count. The function captures Gain and Change by reference, so both have to
      // live until GainFile returns.
      if (Done.ClampedGranules == 0)
        return *Gain.Id3v2Tag;
      Change.Clamped = Done.ClampedGranules;
      return RenderGainTag(File, Change);
    };
  }
  // Has to come before GainFile: the function above falls back on this tag.
  if (Args.TagOnly || Plan.Steps != 0)
    Gain.Id3v2Tag = RenderGainTag(File, Change);
  const TGainReport Report = Source.GainFile(Gain, Target);

  std::string Line;
  if (Args.TagOnly)
    Line = TagOnlyText(Plan, Args.TargetLufs);
  else if (Plan.Chosen)
    Line = StepsText(Plan.Steps) + ", " + NormalizedText(*Plan.Before, *Plan.Chosen, Args.TargetLufs);
  else
    Line = (Args.Undo ? "undone: " : "") + StepsText(Plan.Steps);
  // The gain's own line says so when it clamped nothing, too.
  if (!Args.TagOnly && Report.ClampedGranules == 0)
    Line += ", 0 granules clamped";
  // GainOutcomeText mentions clamping only above 0, so it never repeats the part added just
  // before.
  Line += GainOutcomeText(Report, Plan.Steps) + Warning;
  return Args.InPlace ? Line : Line + " -> " + Printable(Target);
}

}  // namespace

CLI::App* AddGainCommand(CLI::App& App, TGainArgs& Args)
{
  auto* Gain = App.add_subcommand("gain", "Make files louder or softer in steps of 1.5 dB, without re-encoding");
  Gain->add_option("FILE", Args.Files, "The MP3 files")->required()->type_name("");
  auto* Db = Gain->add_option("--db", Args.Db, "Change by this many dB, to the nearest step")->type_name("DB");
  auto* Steps = Gain->add_option("--steps", Args.Steps, "Change by this many steps of 1.5 dB")->type_name("N");
  auto* Normalize = Gain->add_flag("--normalize", Args.Normalize,
                                   "Bring each file's loudness (EBU R128) nearest to the target, in whole steps");
  auto* Undo = Gain->add_flag("--undo", Args.Undo, "Take back the gain that earlier runs recorded in the file");
  // Each pair is named once, as CLI11 applies an exclusion both ways.
  Db->excludes(Steps)->excludes(Normalize)->excludes(Undo);
  Steps->excludes(Normalize)->excludes(Undo);
  Normalize->excludes(Undo);
  Gain->add_option("--target", Args.TargetLufs, "Loudness to normalise to, in LUFS (default -18)")
      ->type_name("LUFS")
      ->needs(Normalize);
  Gain->add_flag("--album", Args.Album, "One gain for all files, from their loudness together")->needs(Normalize);
  Gain->add_flag("--allow-clipping", Args.AllowClipping, "Let the peak pass 0 dBFS to reach the target")
      ->needs(Normalize);
  auto* Out = Gain->add_option("--out", Args.OutDir, "Folder of the new files, under their own names")
                  ->check(OutFolderFault)
                  ->type_name("DIR");
  Gain->add_flag("--in-place", Args.InPlace, "Replace each file, whole or not at all")->excludes(Out);
  Gain->add_flag("--tag-only", Args.TagOnly,
                 "Leave the audio as it is and write ReplayGain tags (with --normalize) for players to apply");
  Gain->footer("Each step is 1.5 dB (a factor of 2^(1/4)); the audio frames are changed, nothing is\n"
               "re-encoded. The steps are recorded in the file (TXXX TRIMBROOK_GAIN_STEPS) for --undo.\n"
               "Examples:\n"
               "  trimbrook-cut gain interview.mp3 --db 6 --in-place\n"
               "  trimbrook-cut gain album/*.mp3 --normalize --album --out normalised\n"
               "  trimbrook-cut gain show.mp3 --undo --in-place");
  return Gain;
}

int RunGain(const TGainArgs& Args)
{
  // Has to come first: the code below dereferences Db without a test when Steps is absent.
  CheckArguments(Args);
  std::vector<std::string> Failed(Args.Files.size());
  std::vector<TFilePlan> Plans(Args.Files.size());
  if (Args.Normalize)
    Plans = Measure(Args, Failed);
  else if (!Args.Undo) {
    const int32_t Steps = Args.Steps ? *Args.Steps : trimbrook::StepsNearest(*Args.Db);
    // Shows what the rounding made of the wish: --db 6 comes to +4 steps.
    if (Args.Db)
      std::fprintf(stderr, "--db %g is %s\n", *Args.Db, StepsText(Steps).c_str());
    for (auto& Plan : Plans)
      Plan.Steps = Steps;
  }
  // Set up after the measuring, so an album that stops there has not touched the folder.
  std::optional<TOutputFolder> Out;
  if (!Args.InPlace)
    Out.emplace(Args.OutDir);
  int FailedCount = 0;
  for (size_t i = 0; i < Args.Files.size(); ++i) {
    const std::string& File = Args.Files[i];
    try {
      // Thrown again here so that a failed measurement is reported and counted like any other
      // failure, in the order of the files.
      if (!Failed[i].empty())
        throw std::runtime_error(Failed[i]);
      // GainOne runs before fprintf prints anything, so a failure leaves no half line behind.
      std::fprintf(stderr, "%s: %s\n", Printable(File).c_str(), GainOne(File, Args, Plans[i]).c_str());
    } catch (const std::exception& Error) {
      std::fprintf(stderr, "trimbrook-cut: %s: %s; skipped\n", Printable(File).c_str(),
                   Printable(Error.what()).c_str());
      ++FailedCount;
    }
  }
  if (FailedCount > 0)
    std::fprintf(stderr, "trimbrook-cut: %d of %zu files failed\n", FailedCount, Args.Files.size());
  return FailedCount > 0 ? 1 : 0;
}
