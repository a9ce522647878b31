// trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only] [--overwrite]
//   [gain options (piecegain.h)]
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "piecegain.h"

struct TCutArgs {
  std::string File, Start, End, Target;
  bool CopyTags = false, FramesOnly = false;
  bool Overwrite = false;
  TPieceGainArgs Gain;
};

CLI::App* AddCutCommand(CLI::App& App, TCutArgs& Args);
int RunCut(const TCutArgs& Args);
