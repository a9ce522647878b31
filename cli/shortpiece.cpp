/*
 * Asks the source how many samples ffmpeg would play ahead of the piece and, unless that is 0,
 * prints the count and its length: 441 samples at 44100 Hz read as 10.0 ms.
 */
#include "shortpiece.h"

#include <cstdio>

#include "printable.h"

void WarnAboutFfmpegLeadIn(const trimbrook::TMp3Source& Source, const trimbrook::TCutRequest& Request,
                           const std::string& Target)
{
  const int64_t LeadIn = Source.FfmpegLeadIn(Request);
  if (LeadIn == 0)
    return;
  std::fprintf(stderr,
               "trimbrook-cut: warning: \"%s\" lies within one frame of the source: ffmpeg plays the %lld samples "
               "(%.1f ms) before its start in front of it; mpg123 plays it exactly\n",
               Printable(Target).c_str(), static_cast<long long>(LeadIn),
               1000.0 * static_cast<double>(LeadIn) / Source.SampleRate());
}
