// trimbrook-cut cut FILE START END TARGET [--tags] [--frames-only] [--overwrite]
#pragma once

#include <CLI/CLI.hpp>
#include <string>

struct TCutArgs {
  std::string File, Start, End, Target;
  bool CopyTags = false, FramesOnly = false;
  bool Overwrite = false;
};

CLI::App* AddCutCommand(CLI::App& App, TCutArgs& Args);
int RunCut(const TCutArgs& Args);
