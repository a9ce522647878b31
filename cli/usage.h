// A command line the cutter cannot follow: reported with the command's usage
// and exit status 2, as CLI11's own parse errors are.
#pragma once

#include <stdexcept>

class EUsage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
