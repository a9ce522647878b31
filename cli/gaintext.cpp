/*
 * Words steps, loudness and the outcome of a gain as short phrases. The functions return strings
 * and print nothing, so callers can join the parts into one report line.
 */
#include "gaintext.h"

#include <cmath>
#include <cstdio>

namespace {

// A format with one number ignores B, as printf does with surplus arguments.
std::string Printed(const char* Format, double A, double B = 0)
{
  char Text[96];
  std::snprintf(Text, sizeof Text, Format, A, B);
  return Text;
}

std::string Plural(int64_t Count, const char* One, const char* More)
{
  return std::to_string(Count) + " " + (Count == 1 ? One : More);
}

}  // namespace

std::string StepsText(int32_t Steps)
{
  char Text[64];
  // Both +1 and -1 take the singular. For 0 the return below skips the first character, the sign,
  // and gives "0 steps (+0.0 dB)".
  std::snprintf(Text, sizeof Text, "%+d step%s (%+.1f dB)", Steps, Steps == 1 || Steps == -1 ? "" : "s",
                Steps * trimbrook::DecibelsPerStep);
  // "+0 steps" says nothing that "0 steps" does not.
  return Steps == 0 ? std::string(Text + 1) : std::string(Text);
}

std::string LoudnessText(const TLoudness& Loudness)
{
  if (Loudness.Silent())
    return "silent";
  return Printed("%.1f LUFS, peak %.1f dBFS", Loudness.Lufs, Loudness.PeakDbfs());
}

std::string GainOutcomeText(const trimbrook::TGainReport& Report, int32_t Steps)
{
  std::string Text;
  if (Report.ClampedGranules > 0)
    Text += ", " + Plural(Report.ClampedGranules, "granule", "granules") + " clamped (at most " +
            Printed("%+.0f", Report.LargestUnclamped(Steps)) + " steps clamp none)";
  if (Report.Before.UnreadableFrames > 0)
    Text +=
        ", " + Plural(Report.Before.UnreadableFrames, "unreadable frame", "unreadable frames") + " left as they were";
  return Text;
}

std::string NormalizedText(const TLoudness& Before, const TNormalizing& Chosen, double TargetLufs)
{
  if (Before.Silent())
    return "silent, left at its level";
  // Peak is a factor, not decibels, so the steps multiply it: +4 steps, about 6 dB, take 0.25 to
  // about 0.5. Chosen.Lufs already includes the steps.
  TLoudness After{Chosen.Lufs, Before.Peak * std::pow(10.0, Chosen.Steps * trimbrook::DecibelsPerStep / 20)};
  std::string Text = LoudnessText(Before) + " -> " + LoudnessText(After);
  if (Chosen.HeldBack)
    Text += Printed(" (short of %.1f LUFS: more would take the peak past 0 dBFS)", TargetLufs);
  else if (Chosen.PeakDbfs > 0)
    Text += Printed(" (clips by %.1f dB)", Chosen.PeakDbfs);
  return Text;
}
