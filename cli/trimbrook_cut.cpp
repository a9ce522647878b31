// trimbrook-cut: the MP3 engine for scripts and batch work.
//   trimbrook-cut info FILE... [--json]
//   trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only] [--overwrite]
//   trimbrook-cut split FILE (--cue SHEET | --tracks LIST | --every T | --count N | --at-silences |
//                             --chapters) [options]
//   trimbrook-cut chapters FILE (--cue SHEET | ... | --remove) (--out MARKED.mp3 | --in-place) [options]
//   trimbrook-cut trim FILE... --out DIR [--drop-start T] [--drop-end T] [--start T] [--end T] [--tags]
//   trimbrook-cut gain FILE... (--db X | --steps N | --normalize | --undo) (--out DIR | --in-place)
//   trimbrook-cut --version
// Exit status: 0 done, 1 failed (the message says why), 2 a command line
// it cannot follow. What it found or plans goes to stdout, what it did and
// what went wrong to stderr.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "chapterscommand.h"
#include "cutcommand.h"
#include "gaincommand.h"
#include "infocommand.h"
#include "mp3cut.h"
#include "names.h"
#include "printable.h"
#include "splitcommand.h"
#include "timeparse.h"
#include "trimcommand.h"
#include "usage.h"
#include "version.h"

using trimbrook::EInterrupted;

namespace {

constexpr const char* Usage =
    "Usage:\n"
    "  trimbrook-cut info FILE... [--json]\n"
    "  trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only] [--overwrite]\n"
    "  trimbrook-cut split FILE (--cue SHEET | --tracks LIST | --every DURATION | --count N | --at-silences |\n"
    "                --chapters) [--out DIR] [--name TEMPLATE] [--tags] [--id3v23] [--overwrite] [--dry-run [--json]]\n"
    "  trimbrook-cut chapters FILE (--cue SHEET | --tracks LIST | ... | --remove) (--out MARKED.mp3 | --in-place)\n"
    "  trimbrook-cut trim FILE... --out DIR [--drop-start T] [--drop-end T] [--start T] [--end T] [--tags]\n"
    "                [--overwrite]\n"
    "  trimbrook-cut gain FILE... (--db X | --steps N | --normalize [--target LUFS] [--album] | --undo)\n"
    "                (--out DIR | --in-place) [--tag-only]\n"
    "  cut, split and trim also take --gain DB | --normalize [--target LUFS] [--album], --fade-in T, --fade-out T\n"
    "  trimbrook-cut COMMAND --help\n"
    "  trimbrook-cut --version\n";

constexpr const char* Footer = "Times: H:MM:SS.mmm, M:SS.mmm, seconds with a fraction (12.345), or end (the end of\n"
                               "the audio). Cuts are sample-exact: the pieces of a split, played one after the\n"
                               "other by a gapless player, play exactly the source.\n"
                               "Files: - as the FILE of info or cut reads standard input, kept in an unnamed\n"
                               "temporary file since the analysis seeks; - as the TARGET of cut writes to\n"
                               "standard output. cut, split and trim refuse to write over an existing file,\n"
                               "and write nothing, unless --overwrite.\n"
                               "Output: what info finds and what --dry-run plans go to standard output (--json\n"
                               "for scripts); what was written, warnings and errors to standard error.\n"
                               "Exit status: 0 done, 1 failed (the message says why), 2 a command line it\n"
                               "cannot follow (the message says what is wrong, then the usage).\n"
                               "Examples:\n"
                               "  trimbrook-cut cut song.mp3 1:00 1:30.5 part.mp3 --tags\n"
                               "  trimbrook-cut split album.mp3 --cue album.cue --out tracks\n"
                               "  trimbrook-cut split book.mp3 --every 10:00\n"
                               "  trimbrook-cut split show.mp3 --at-silences --dry-run\n"
                               "  trimbrook-cut split book.mp3 --chapters --out chapters\n"
                               "  trimbrook-cut chapters episode.mp3 --tracks chapters.txt --out marked.mp3\n"
                               "  trimbrook-cut trim episodes/*.mp3 --out trimmed --drop-start 12 --drop-end 8\n"
                               "  trimbrook-cut info --json *.mp3 | jq -r '[.path, .duration_text] | @tsv'\n"
                               "  cat song.mp3 | trimbrook-cut cut - 0:10 0:20 - | mpg123 -\n"
                               "  trimbrook-cut gain album/*.mp3 --normalize --album --in-place";

struct TArguments {
  TInfoArgs Info;
  TCutArgs Cut;
  TSplitArgs Split;
  TTrimArgs Trim;
  TChaptersArgs Chapters;
  TGainArgs Gain;
};

int Usage2(const std::string& Message, const std::string& Command = {})
{
  std::fprintf(stderr, "trimbrook-cut: %s\n\n%s", Printable(Message).c_str(), Usage);
  if (!Command.empty())
    std::fprintf(stderr, "Run 'trimbrook-cut %s --help' for its options.\n", Command.c_str());
  return 2;
}

int Run(int argc, char** argv)
{
  CLI::App App("trimbrook-cut: cuts MP3 files without re-encoding them.", "trimbrook-cut");
  App.footer(std::string(Usage) + "\n" + Footer);
  App.require_subcommand(1);
  App.set_version_flag("--version", VersionText(), "Show the version and the libraries it runs with");
  TArguments Args;
  auto* Info = AddInfoCommand(App, Args.Info);
  auto* Cut = AddCutCommand(App, Args.Cut);
  auto* Split = AddSplitCommand(App, Args.Split);
  auto* Trim = AddTrimCommand(App, Args.Trim);
  auto* Chapters = AddChaptersCommand(App, Args.Chapters);
  auto* Gain = AddGainCommand(App, Args.Gain);

  if (argc < 2)
    return Usage2("No command given");
  const std::string Command = argv[1];
  const CLI::App* const Commands[] = {Info, Cut, Split, Trim, Chapters, Gain};
  if (!Command.starts_with("-") &&
      std::none_of(std::begin(Commands), std::end(Commands), [&](auto* Sub) { return Sub->get_name() == Command; }))
    return Usage2("Unknown command: " + Command);
  try {
    App.parse(argc, argv);
  } catch (const CLI::Success& HelpOrVersion) {
    return App.exit(HelpOrVersion);
  } catch (const CLI::ParseError& Error) {
    return Usage2(Error.what(), Command.starts_with("-") ? std::string() : Command);
  }

  try {
    if (Info->parsed())
      return RunInfo(Args.Info);
    if (Cut->parsed())
      return RunCut(Args.Cut);
    if (Split->parsed())
      return RunSplit(Args.Split);
    if (Chapters->parsed())
      return RunChapters(Args.Chapters);
    if (Gain->parsed())
      return RunGain(Args.Gain);
    return RunTrim(Args.Trim);
  } catch (const ETimeError& Error) {
    return Usage2(Error.what(), Command);
  } catch (const ENameTemplate& Error) {
    return Usage2(Error.what(), Command);
  } catch (const EUsage& Error) {
    return Usage2(Error.what(), Command);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  // Interrupted, a cut or a split leaves none of its files or folders
  // behind, and a split being named takes its names back.
  trimbrook::RemoveTempFilesOnSignals();
  try {
    return Run(argc, argv);
  } catch (const EInterrupted& Interrupted) {
    std::fprintf(stderr, "trimbrook-cut: %s\n", Interrupted.what());
    // Ended by the signal after all, so that whoever sent it sees it did.
    std::signal(Interrupted.Signal(), SIG_DFL);
    std::raise(Interrupted.Signal());
    return 1;
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "trimbrook-cut: %s\n", Printable(Error.what()).c_str());
    return 1;
  }
}
