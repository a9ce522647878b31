// trimbrook-cut trim FILE... --out DIR [--drop-start T] [--drop-end T]
//   [--start T] [--end T] [--tags] [--overwrite] [gain options (piecegain.h)]:
//   the same stretch cut from every file.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "piecegain.h"

struct TTrimArgs {
  std::vector<std::string> Files;
  std::string OutDir;
  std::string DropStart, DropEnd, Start, End;
  bool CopyTags = false;
  bool Overwrite = false;
  TPieceGainArgs Gain;  // --album: one gain over all files' pieces
};

CLI::App* AddTrimCommand(CLI::App& App, TTrimArgs& Args);

// Returns 0 when every file was done, 1 when any failed (each failure is
// reported on stderr and the other files are still done). Throws, with
// nothing written, when a target exists without --overwrite or two files
// would be trimmed into one.
int RunTrim(const TTrimArgs& Args);
