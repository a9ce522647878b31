// One pass of the level analysis over a file, as the timeline's overview
// makes it, for hyperfine to time beside other decoders:
//
//   trimbrook-bench-overview-levels sketch FILE          the quick first overview (400 places)
//   trimbrook-bench-overview-levels exact FILE           the full decoding in 10 ms bins on every core the
//                                                        process may use (taskset narrows them), and its silences
//   trimbrook-bench-overview-levels kept FILE FOLDER     the same through a level cache in FOLDER: decoded and
//                                                        kept the first time, read from there after that
#include "audiolevels.h"
#include "levelcache.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int64_t BinOf(const char* File)
{
  const TLevelEnvelope Probe = SketchLevels(File, 1);
  return (Probe.SampleRate > 0 ? Probe.SampleRate : 44100) / 100;
}

void Print(const TLevelEnvelope& Levels, const TDecodeReport& Report)
{
  std::printf("%lld samples, %zu silences, %lld chunks (%lld joined%s)\n", static_cast<long long>(Levels.SampleCount),
              FindSilences(Levels, -50.0, 1.0).size(), static_cast<long long>(Report.Chunks),
              static_cast<long long>(Report.Joined), Report.DecodedAgain ? ", one decoded again" : "");
}

}  // namespace

int main(int argc, char** argv)
{
  const bool Sketch = argc == 3 && std::strcmp(argv[1], "sketch") == 0;
  const bool Exact = argc == 3 && std::strcmp(argv[1], "exact") == 0;
  const bool Kept = argc == 4 && std::strcmp(argv[1], "kept") == 0;
  if (!Sketch && !Exact && !Kept) {
    std::fprintf(stderr, "usage: %s sketch|exact FILE, or %s kept FILE FOLDER\n", argv[0], argv[0]);
    return 2;
  }
  try {
    if (Sketch) {
      const TLevelEnvelope Levels = SketchLevels(argv[2], 400);
      std::printf("%zu places over %lld samples\n", Levels.Peak.size(), static_cast<long long>(Levels.SampleCount));
    } else if (Exact) {
      TDecodeReport Report;
      Print(DecodeLevels(argv[2], BinOf(argv[2]), TDecodeOptions{0, 0, &Report}), Report);
    } else {
      Print(TLevelCache(argv[3]).Levels(argv[2], BinOf(argv[2])), {});
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    return 1;
  }
  return 0;
}
