// trimbrook-cut chapters FILE (--cue SHEET | --tracks LIST | --every DURATION |
//   --count N | --at-silences | --chapters) [plan options]
//   (--out MARKED.mp3 | --in-place) [--id3v23] [--overwrite] [--dry-run]
// trimbrook-cut chapters FILE --remove (--out MARKED.mp3 | --in-place)
//
// Marks the planned pieces as chapters of one file instead of cutting it:
// a copy whose audio is the source's byte for byte, with the chapters in
// its ID3v2 tag and the source's other tags kept.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "planoptions.h"

struct TChaptersArgs : TPlanArgs {
  std::string Out;
  bool InPlace = false, Remove = false, Id3v23 = false, Overwrite = false, DryRun = false;
};

CLI::App* AddChaptersCommand(CLI::App& App, TChaptersArgs& Args);

// Returns the exit status; throws on failures (see trimbrook_cut.cpp).
int RunChapters(const TChaptersArgs& Args);
