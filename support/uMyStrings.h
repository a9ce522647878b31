// Time codes: whole seconds <-> "HH:MM:SS".
// Standard C++ only, so the engine, the command-line cutter and the window share it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Raised when a field of a time code is not an integer.
// Message: '<field>' is not a valid integer value
class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Hours are neither wrapped at 24 nor cut to two digits; negative parts keep
// their sign ("%.2d"), so -65 gives "00:-01:-05".
std::string SecondsToTimeStr(int32_t Seconds);

// Reads characters 1-2, 4-5 and 7-8 as hours, minutes and seconds. The
// separators are not examined and no field is range-checked (00:75:99 is 4599).
// Throws EConvertError naming the first field that is not an integer.
int32_t TimeStrToSeconds(const std::string& Text);
