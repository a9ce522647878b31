// trimbrook-cut split FILE (--cue SHEET | --tracks LIST | --every DURATION |
//   --count N | --at-silences) [--out DIR] [--name TEMPLATE] [--tags]
//   [--id3v23] [--overwrite] [--dry-run [--json]]
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "names.h"

struct TSplitArgs {
  std::string File;
  std::string CueSheet, TrackList, Every;
  int64_t Count = 0;
  bool AtSilences = false, TrimSilence = false;
  std::string MinSilence = "2";
  double ThresholdDbfs = -50.0;
  std::string OutDir, NameTemplate = DefaultNameTemplate;
  bool CopyTags = false, Id3v23 = false, Overwrite = false, DryRun = false;
  bool Json = false;  // the dry run's plan as JSON
};

CLI::App* AddSplitCommand(CLI::App& App, TSplitArgs& Args);

// Returns the exit status; throws on failures (see trimbrook_cut.cpp).
int RunSplit(const TSplitArgs& Args);
