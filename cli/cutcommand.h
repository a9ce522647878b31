// trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only] [gain options (piecegain.h)]
// trimbrook-cut info FILE
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "piecegain.h"

struct TCutArgs {
  std::string File, Start, End, Target;
  bool CopyTags = false, FramesOnly = false;
  TPieceGainArgs Gain;
};

CLI::App* AddCutCommand(CLI::App& App, TCutArgs& Args);
int RunCut(const TCutArgs& Args);

CLI::App* AddInfoCommand(CLI::App& App, std::string& File);
int RunInfo(const std::string& File);
