/*
 * Cuts one stretch out of the given files and writes the pieces under the files' own names into
 * one folder. The times are parsed once, then turned into samples file by file, because rates and
 * lengths differ. Times and targets are checked before the folder is made; after that a failing
 * file is reported and skipped while the rest go on. For an album gain the files are gone through
 * twice, to measure and then to cut, sharing one gainer.
 */
#include "trimcommand.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "existingfiles.h"
#include "filename.h"
#include "mp3cut.h"
#include "optionchecks.h"
#include "outputfolder.h"
#include "printable.h"
#include "shortpiece.h"
#include "timeparse.h"
#include "usage.h"

using trimbrook::NativePath;
using trimbrook::TCutRequest;
using trimbrook::TMp3Source;
using trimbrook::TTargetMode;
using trimbrook::Utf8Name;

namespace {

// Times as given, an unset one meaning the option was absent. DropEnd counts back from the end of
// the audio, so it has no position until a file is open.
struct TStretch {
  std::optional<TCutTime> Start, DropEnd, End;
};

std::optional<TCutTime> TimeOption(const std::string& Text, const char* Option, bool EndAllowed)
{
  if (Text.empty())
    return std::nullopt;
  const TCutTime Time = ParseCutTime(Text);
  if (Time.ToEnd && !EndAllowed)
    throw EUsage(std::string(Option) + " needs a time, not 'end'");
  return Time;
}

// --drop-start T is --start T: the piece begins T into the file.
TStretch StretchOf(const TTrimArgs& Args)
{
  TStretch Stretch;
  Stretch.Start = TimeOption(Args.Start.empty() ? Args.DropStart : Args.Start, "--start", false);
  Stretch.DropEnd = TimeOption(Args.DropEnd, "--drop-end", false);
  Stretch.End = TimeOption(Args.End, "--end", true);
  // Only what holds for all files is checked here. Equal times, as in --start 10 --end 10, pass
  // and fail later file by file, and --drop-end waits for the file's length.
  if (Stretch.Start && Stretch.End && !Stretch.End->ToEnd && Stretch.End->Seconds < Stretch.Start->Seconds)
    throw EUsage("--end " + Args.End + " lies before " +
                 (Args.Start.empty() ? "--drop-start " + Args.DropStart : "--start " + Args.Start));
  return Stretch;
}

// The folder part is dropped, so a/x.mp3 and b/x.mp3 get the same target; CheckTargets refuses
// that.
std::filesystem::path TargetOf(const std::string& File, const std::string& OutDir)
{
  return NativePath(OutDir) / NativePath(File).filename();
}

TCutRequest RequestOf(const TMp3Source& Source, const TStretch& Stretch)
{
  TCutRequest Request;
  // For a 60 s file, --drop-start 12 --drop-end 8 gives 12 to 52 s. Without an end, or with "end",
  // Request.End keeps the value TCutRequest starts with.
  Request.Start = Stretch.Start ? Source.SampleAt(Stretch.Start->Seconds) : 0;
  if (Stretch.End && !Stretch.End->ToEnd)
    Request.End = Source.SampleAt(Stretch.End->Seconds);
  else if (Stretch.DropEnd)
    Request.End = Source.SampleCount() - Source.SampleAt(Stretch.DropEnd->Seconds);
  // A 15 s file with 12 s and 8 s dropped would end at 7, before its start. The second test
  // catches a start behind the audio where the end lies further still.
  if (Request.End <= Request.Start || Request.Start >= Source.SampleCount()) {
    char Message[80];
    std::snprintf(Message, sizeof Message, "nothing is left of its %.3f s", Source.Duration());
    throw std::runtime_error(Message);
  }
  return Request;
}

// Returns what the piece's gain did, in words.
std::string TrimOne(const std::string& File, const TTrimArgs& Args, const TStretch& Stretch, TPieceGainer& Gainer)
{
  const auto Target = TargetOf(File, Args.OutDir);
  TMp3Source Source(File);
  TCutRequest Request = RequestOf(Source, Stretch);
  Request.IncludeTags = Args.CopyTags;
  Request.Mode = Args.Overwrite ? TTargetMode::ReplaceExisting : TTargetMode::KeepExisting;
  // GainsOf answers for a list of pieces; this list has one, hence [0].
  const TPieceGain Gain =
      Gainer.Changes() ? Gainer.GainsOf(File, Source, {{Request.Start, Request.End}})[0] : TPieceGain{};
  Request.Gain = Gain.Change;
  trimbrook::TGainReport Report;
  Source.Cut(Request, Utf8Name(Target), &Report);
  WarnAboutFfmpegLeadIn(Source, Request, Utf8Name(Target));
  return PieceGainText(Gain, Report, Args.Gain.TargetLufs, Source.SampleRate());
}

// An album's gain comes from every file's piece, measured before any is
// written; a file that cannot be opened fails again, on its own, when its
// turn comes.
void MeasureAlbum(const TTrimArgs& Args, const TStretch& Stretch, TPieceGainer& Gainer)
{
  for (const auto& File : Args.Files) {
    try {
      // The same RequestOf as in TrimOne, so the stretch measured is the one written, and a file
      // too short for it adds nothing to the album.
      const TCutRequest Request = RequestOf(TMp3Source(File), Stretch);
      Gainer.AddToAlbum(File, {{Request.Start, Request.End}});
    } catch (const std::exception&) {
    }
  }
}

constexpr const char* OtherFolder = "choose another --out";

// Before anything is written: no file trimmed into itself, no two into one
// name, and no name taken unless --overwrite.
void CheckTargets(const TTrimArgs& Args)
{
  std::map<std::filesystem::path, std::string> Sources;  // target -> file
  for (const auto& File : Args.Files) {
    const auto Target = TargetOf(File, Args.OutDir);
    std::error_code Error;
    // Compares the files themselves, so another spelling of the path or a link is caught. A target
    // that does not exist yet gives false without throwing. --overwrite does not lift this check.
    if (std::filesystem::equivalent(NativePath(File), Target, Error))
      throw std::runtime_error("\"" + File + "\": the piece would replace the file itself; nothing was written (" +
                               OtherFolder + ")");
    if (const auto [Other, Fresh] = Sources.emplace(Target, File); !Fresh)
      throw std::runtime_error("\"" + Other->second + "\" and \"" + File + "\" would both be trimmed into \"" +
                               Utf8Name(Target) + "\"; nothing was written");
  }
  if (Args.Overwrite)
    return;
  for (const auto& File : Args.Files)
    if (const std::string Target = Utf8Name(TargetOf(File, Args.OutDir)); NameTaken(Target))
      throw TargetExists(Target, OtherFolder);
}

}  // namespace

// Parsing writes into Args, so it must outlive the parse; a text left empty tells StretchOf that
// its option was not given.
CLI::App* AddTrimCommand(CLI::App& App, TTrimArgs& Args)
{
  auto* Trim = App.add_subcommand("trim", "Cut the same stretch from every file, each into DIR under its own name");
  Trim->add_option("FILE", Args.Files, "The MP3 files")->required()->check(NamedFileFault)->type_name("");
  Trim->add_option("--out", Args.OutDir, "Folder of the trimmed files (never the sources' own)")
      ->required()
      ->check(OutFolderFault)
      ->type_name("DIR");
  auto* DropStart =
      Trim->add_option("--drop-start", Args.DropStart, "Leave out this much at the start")->type_name("TIME");
  auto* DropEnd = Trim->add_option("--drop-end", Args.DropEnd, "Leave out this much at the end")->type_name("TIME");
  // StretchOf relies on this exclusion: it takes --start and would silently pass over a
  // --drop-start given with it.
  Trim->add_option("--start", Args.Start, "Start here")->excludes(DropStart)->type_name("TIME");
  Trim->add_option("--end", Args.End, "End here (a time, or end)")->excludes(DropEnd)->type_name("TIME");
  Trim->add_flag("--tags", Args.CopyTags, "Keep each file's ID3v2 and ID3v1 tags");
  Trim->add_flag("--overwrite", Args.Overwrite, "Replace files in DIR that have a trimmed file's name");
  AddPieceGainOptions(*Trim, Args.Gain, true);
  Trim->footer("Times: H:MM:SS.mmm, M:SS.mmm or seconds (12.5). Example, an intro of 12 s and an outro\n"
               "of 8 s left out of every episode:\n"
               "  trimbrook-cut trim episodes/*.mp3 --out trimmed --drop-start 12 --drop-end 8\n"
               "A file in DIR that has a trimmed file's name is kept and the run refused, unless\n"
               "--overwrite.");
  return Trim;
}

int RunTrim(const TTrimArgs& Args)
{
  const TStretch Stretch = StretchOf(Args);
  CheckTargets(Args);
  TPieceGainer Gainer(Args.Gain);
  if (Args.Gain.Album)
    MeasureAlbum(Args, Stretch, Gainer);
  // Made after the checks and the measuring, so a refused run leaves no new folder.
  const TOutputFolder Out(Args.OutDir);  // gone again if no file was trimmed into it
  int Failed = 0;
  for (const auto& File : Args.Files) {
    try {
      const std::string Gain = TrimOne(File, Args, Stretch, Gainer);
      std::fprintf(stderr, "Wrote %s%s\n", Printable(Utf8Name(TargetOf(File, Args.OutDir))).c_str(), Gain.c_str());
    } catch (const std::exception& Error) {
      std::fprintf(stderr, "trimbrook-cut: %s: %s; skipped\n", Printable(File).c_str(),
                   Printable(Error.what()).c_str());
      ++Failed;
    }
  }
  if (Failed > 0)
    std::fprintf(stderr, "trimbrook-cut: %d of %zu files failed\n", Failed, Args.Files.size());
  // One failure is enough for status 1, even where other pieces were written.
  return Failed > 0 ? 1 : 0;
}
