// trimbrook-cut info FILE... [--json]: what the analysis finds in each file.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

struct TInfoArgs {
  std::vector<std::string> Files;
  bool Json = false;
};

CLI::App* AddInfoCommand(CLI::App& App, TInfoArgs& Args);

// 0 when every file was read, 1 when any could not be (each is reported on
// stderr; the others are still shown).
int RunInfo(const TInfoArgs& Args);
