/*
 * Works out which untrimmed samples gapless playback keeps, from the LAME values and the frame
 * count.
 */
#include "streamlayout.h"

#include <algorithm>

namespace trimbrook {

int64_t TStreamLayout::Lead() const
{
  return HasLame() ? Xing->Lame->EncoderDelay + DecoderDelay : 0;
}

int64_t TStreamLayout::PlayedEndOf(int64_t Frames) const
{
  const int64_t Untrimmed = Frames * SamplesPerFrame();
  if (!HasLame() || !Complete)
    return Untrimmed;
  // Padding below 529 would put the end behind the last decoded sample; the minimum caps it there.
  return std::min(Untrimmed, Untrimmed - Xing->Lame->EncoderPadding + DecoderDelay);
}

}  // namespace trimbrook
