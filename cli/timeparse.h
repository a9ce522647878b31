// Times as the cutter takes them, on its command line and in track lists.
//
//   H:MM:SS[.fff]  HH:MM:SS[.fff]  M:SS[.fff]  MM:SS[.fff]  S[.fff]  end
//
// The first field takes any number of digits (90:00 is an hour and a half),
// the later ones exactly two, below 60; a fraction takes up to nine digits.
// Nothing may follow: "00:00:04junk" is no time. The window's time codes
// (uMyStrings) keep their own, older rules.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class ETimeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TCutTime {
  bool ToEnd = false;  // "end": the real end of the audio
  double Seconds = 0;  // when not ToEnd

  static TCutTime End() { return {true, 0}; }
  bool operator==(const TCutTime&) const = default;
};

// The time, or nothing when Text is not one.
std::optional<TCutTime> TryParseCutTime(std::string_view Text);

// The time; throws ETimeError ("'<text>' is not a time (...)") otherwise.
TCutTime ParseCutTime(std::string_view Text);

// A position in samples as H:MM:SS.mmm (to the nearest millisecond), for
// what the cutter prints.
std::string FormatSamples(int64_t Samples, int32_t SampleRate);
