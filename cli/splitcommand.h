// trimbrook-cut split FILE (--cue SHEET | --tracks LIST | --every DURATION |
//   --count N | --at-silences | --chapters) [plan options] [--out DIR]
//   [--name TEMPLATE] [--tags] [--id3v23] [--playlist] [--overwrite]
//   [--dry-run [--json]] [gain options (piecegain.h)]
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "names.h"
#include "piecegain.h"
#include "planoptions.h"

struct TSplitArgs : TPlanArgs {
  std::string OutDir, NameTemplate = DefaultNameTemplate;
  bool CopyTags = false, Id3v23 = false, Overwrite = false, DryRun = false, Playlist = false;
  bool Json = false;    // the dry run's plan as JSON
  TPieceGainArgs Gain;  // --album: one gain over all pieces
};

CLI::App* AddSplitCommand(CLI::App& App, TSplitArgs& Args);

// Returns the exit status; throws on failures (see trimbrook_cut.cpp).
int RunSplit(const TSplitArgs& Args);
