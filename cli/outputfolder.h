// The folder a run writes into, made with whatever folders above it are
// missing. The folders the run made are removed again at its end when they
// are empty: after a run that wrote nothing, also one that SIGINT, SIGTERM
// or SIGHUP ended, nothing of it is left. A folder that was there, or that
// holds anything, stays.
#pragma once

#include <string>
#include <vector>

class TOutputFolder {
public:
  // Throws std::runtime_error('Cannot create folder "<path>". <reason>').
  explicit TOutputFolder(const std::string& Path);
  ~TOutputFolder();
  TOutputFolder(const TOutputFolder&) = delete;
  TOutputFolder& operator=(const TOutputFolder&) = delete;

private:
  void RemoveEmpty();

  std::vector<std::string> FMade;  // the outermost first
  std::vector<int> FCleanupSlots;
};
