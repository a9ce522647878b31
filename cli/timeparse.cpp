/*
 * Turns typed times into seconds and sample positions into printed times. TryParseCutTime splits
 * off the fraction, cuts the rest at its colons, adds the fields up as whole seconds and only then
 * makes a double; text that breaks a rule gives nothing. ParseCutTime turns that nothing into an
 * ETimeError.
 */
#include "timeparse.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Longer times are typing mistakes (and would overflow sample counts).
constexpr int64_t MaxSeconds = int64_t{100000} * 3600;
constexpr size_t MaxFractionDigits = 9;

bool AllDigits(std::string_view Text)
{
  if (Text.empty())
    return false;
  for (const char C : Text)
    if (C < '0' || C > '9')
      return false;
  return true;
}

std::optional<int64_t> WholeNumber(std::string_view Text)
{
  // Twelve digits always fit in 64 bits, so from_chars cannot overflow and its result needs no
  // check.
  if (!AllDigits(Text) || Text.size() > 12)
    return std::nullopt;
  int64_t Value = 0;
  std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return Value;
}

// There is always at least one field, even for empty text, so the caller may read the first
// unasked. "1::02" gives an empty middle field, which WholeNumber then refuses.
std::vector<std::string_view> Fields(std::string_view Text)
{
  std::vector<std::string_view> Parts;
  size_t Begin = 0;
  for (size_t Colon; (Colon = Text.find(':', Begin)) != std::string_view::npos; Begin = Colon + 1)
    Parts.push_back(Text.substr(Begin, Colon - Begin));
  Parts.push_back(Text.substr(Begin));
  return Parts;
}

}  // namespace

std::optional<TCutTime> TryParseCutTime(std::string_view Text)
{
  if (Text == "end")
    return TCutTime::End();
  // The fraction belongs to the last field only.
  std::string_view Fraction;
  // Split at the first dot: "1.2.3" leaves the fraction "2.3", which is not all digits, and "12."
  // leaves an empty one. Both are refused.
  const size_t Dot = Text.find('.');
  if (Dot != std::string_view::npos) {
    Fraction = Text.substr(Dot + 1);
    Text = Text.substr(0, Dot);
    if (!AllDigits(Fraction) || Fraction.size() > MaxFractionDigits)
      return std::nullopt;
  }
  const auto Parts = Fields(Text);
  if (Parts.size() > 3)
    return std::nullopt;
  const auto First = WholeNumber(Parts[0]);
  if (!First)
    return std::nullopt;
  // "1:02:03" goes from 1 to 62 to 3723. The first field has no upper limit of 60, so "90:00" is
  // 5400.
  int64_t Seconds = *First;
  for (size_t i = 1; i < Parts.size(); ++i) {
    const auto Field = WholeNumber(Parts[i]);
    if (Parts[i].size() != 2 || !Field || *Field >= 60)
      return std::nullopt;
    Seconds = Seconds * 60 + *Field;
  }
  if (Seconds > MaxSeconds)
    return std::nullopt;
  // The nearest double to the whole decimal, so "0:12.345" and "12.345"
  // are the same number as the literal 12.345.
  const std::string Decimal = std::to_string(Seconds) + "." + (Fraction.empty() ? "0" : std::string(Fraction));
  double Value = 0;
  std::from_chars(Decimal.data(), Decimal.data() + Decimal.size(), Value);
  return TCutTime{false, Value};
}

TCutTime ParseCutTime(std::string_view Text)
{
  if (const auto Time = TryParseCutTime(Text))
    return *Time;
  throw ETimeError("'" + std::string(Text) + "' is not a time (H:MM:SS.mmm, M:SS.mmm, seconds like 12.5, or end)");
}

std::string FormatSamples(int64_t Samples, int32_t SampleRate)
{
  // Half the rate is added to round to the nearest millisecond: at 44100 Hz, 22 samples print as
  // .000 and 23 as .001. A rate of zero or less prints zero instead of dividing by it.
  const int64_t Millis = SampleRate > 0 ? (Samples * 1000 + SampleRate / 2) / SampleRate : 0;
  char Text[48];
  std::snprintf(Text, sizeof Text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(Millis / 3600000),
                static_cast<long long>(Millis / 60000 % 60), static_cast<long long>(Millis / 1000 % 60),
                static_cast<long long>(Millis % 1000));
  return Text;
}
