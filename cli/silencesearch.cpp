#include "silencesearch.h"

#include <algorithm>
#include <cstdio>

#include "printable.h"
#include "timeparse.h"

namespace {

// 10 ms: fine enough to cut in the middle of a pause, coarse enough that an
// hour's envelope stays small.
constexpr int32_t LevelBinsPerSecond = 100;

// Damage is passed over, and the search goes on behind it: what it says
// of the file is where there was none to search.
void WarnAboutDamage(const TLevelEnvelope& Levels, const std::string& File)
{
  for (const TDamage& Damage : Levels.Damage) {
    char Length[48] = "of a length not known";
    if (Damage.End > Damage.Start)
      std::snprintf(Length, sizeof Length, "%.3f s long",
                    static_cast<double>(Damage.End - Damage.Start) / Levels.SampleRate);
    std::fprintf(stderr,
                 "trimbrook-cut: warning: \"%s\" holds no audio at %s (damage or foreign data, %s); the search for "
                 "silences went on behind it\n",
                 Printable(File).c_str(), FormatSamples(Damage.Start, Levels.SampleRate).c_str(), Length);
  }
}

}  // namespace

std::vector<TSilence> SearchSilences(const std::string& File, const TSilenceRule& Rule, const TSourceClock& Clock,
                                     TProgress& Progress)
{
  const TLevelEnvelope Levels =
      DecodeLevels(File, Clock.SampleRate / LevelBinsPerSecond, nullptr,
                   [&](const TLevelEnvelope& SoFar) { Progress.Searching(SoFar.SampleCount, Clock.SampleCount); });
  Progress.Finish();
  WarnAboutDamage(Levels, File);
  return SilencesOnClock(FindSilences(Levels, Rule.ThresholdDbfs, Rule.MinSeconds), Levels.SampleCount, Clock);
}

std::string Described(const TSilenceRule& Rule)
{
  char Text[96];
  std::snprintf(Text, sizeof Text, "of at least %g s below %g dBFS", Rule.MinSeconds, Rule.ThresholdDbfs);
  return Text;
}

size_t InnerSilences(const std::vector<TSilence>& Silences, const TSourceClock& Clock)
{
  return static_cast<size_t>(std::count_if(Silences.begin(), Silences.end(), [&](const TSilence& Silence) {
    return Silence.Start > 0 && Silence.End < Clock.SampleCount;
  }));
}
