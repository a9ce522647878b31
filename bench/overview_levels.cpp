// One pass of the level analysis over a file, as the timeline's overview
// makes it, for hyperfine to time beside other decoders:
//
//   trimbrook-bench-overview-levels sketch FILE   the quick first overview (400 places)
//   trimbrook-bench-overview-levels exact FILE    the full decoding in 10 ms bins, and its silences
#include "audiolevels.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
  if (argc != 3 || (std::strcmp(argv[1], "sketch") != 0 && std::strcmp(argv[1], "exact") != 0)) {
    std::fprintf(stderr, "usage: %s sketch|exact FILE\n", argv[0]);
    return 2;
  }
  try {
    if (std::strcmp(argv[1], "sketch") == 0) {
      const TLevelEnvelope Sketch = SketchLevels(argv[2], 400);
      std::printf("%zu places over %lld samples\n", Sketch.Peak.size(), static_cast<long long>(Sketch.SampleCount));
    } else {
      const TLevelEnvelope Probe = SketchLevels(argv[2], 1);
      const TLevelEnvelope Levels = DecodeLevels(argv[2], (Probe.SampleRate > 0 ? Probe.SampleRate : 44100) / 100);
      std::printf("%lld samples, %zu silences\n", static_cast<long long>(Levels.SampleCount),
                  FindSilences(Levels, -50.0, 1.0).size());
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    return 1;
  }
  return 0;
}
