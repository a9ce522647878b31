// trimbrook-cut gain FILE... (--db X | --steps N | --normalize [--target LUFS]
//   [--album] [--allow-clipping] | --undo) (--out DIR | --in-place) [--tag-only]
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

struct TGainArgs {
  std::vector<std::string> Files;
  std::optional<double> Db;
  std::optional<int> Steps;
  bool Normalize = false, Album = false, AllowClipping = false, Undo = false;
  double TargetLufs = -18.0;
  std::string OutDir;
  bool InPlace = false, TagOnly = false;
};

CLI::App* AddGainCommand(CLI::App& App, TGainArgs& Args);

// Returns 0 when every file was done, 1 when any failed (each failure is
// reported on stderr and the other files are still done; in album mode a
// file that cannot be measured stops the run before anything is written).
int RunGain(const TGainArgs& Args);
