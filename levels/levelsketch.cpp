// SketchLevels: a few hundred short stretches decoded at evenly spread places.
#include "audiolevels.h"

#include "mpg123decoder.h"

#include <algorithm>
#include <cmath>

namespace {

// Each place is heard for one MPEG-1 frame's worth of samples (26 ms at
// 44.1 kHz): enough to tell music and speech from silence, short enough that
// an hour's few hundred places decode in a few tens of milliseconds.
constexpr int64_t StretchSamples = 1152;

bool IsCancelled(const std::atomic<bool>* Cancel)
{
  return Cancel && Cancel->load(std::memory_order_relaxed);
}

// The peak of the StretchSamples samples from the decoder's place on.
float StretchPeak(TMpg123Decoder& Decoder)
{
  float Peak = 0.0f;
  int64_t Heard = 0;
  TMpg123Decoder::TFrame Frame;
  while (Heard < StretchSamples && Decoder.NextFrame(Frame)) {
    const int64_t Samples = static_cast<int64_t>(Frame.Values / Frame.Channels);
    const size_t Count = static_cast<size_t>(std::min(Samples, StretchSamples - Heard)) * Frame.Channels;
    for (size_t I = 0; I < Count; ++I)
      Peak = std::max(Peak, std::fabs(Frame.Samples[I]));
    Heard += Samples;
  }
  return std::min(Peak, 1.0f);
}

}  // namespace

TLevelEnvelope SketchLevels(const std::string& FileName, int Stretches, const std::atomic<bool>* Cancel)
{
  if (Stretches <= 0)
    throw std::invalid_argument("SketchLevels: Stretches must be above 0");
  TMpg123Decoder Decoder(FileName, TMpg123Decoder::TSeeking::Fuzzy);
  TLevelEnvelope Levels;
  const int64_t Length = Decoder.Length();
  if (Length <= 0)
    return Levels;  // nothing to spread the places over: the full decoding will tell
  // A short file gets fewer places, so that stretches never overlap.
  const int64_t Places = std::clamp<int64_t>(Length / StretchSamples, 1, Stretches);
  Levels.SamplesPerBin = (Length + Places - 1) / Places;
  Levels.SampleCount = Length;
  Levels.Peak.assign(static_cast<size_t>(Places), 0.0f);
  for (int64_t Place = 0; Place < Places && !IsCancelled(Cancel); ++Place) {
    // From the middle of the bin, or from its start where the stretch would
    // run past the end of the file.
    const int64_t Start = Place * Levels.SamplesPerBin;
    const int64_t Middle = Start + Levels.SamplesPerBin / 2 - StretchSamples / 2;
    try {
      Decoder.SeekTo(std::max(Start, std::min(Middle, Length - StretchSamples)));
      Levels.Peak[static_cast<size_t>(Place)] = StretchPeak(Decoder);
    } catch (const EDecodeError&) {
      if (Place == 0)
        throw;  // not a file this decoder can read at all
      // A damaged place stays silent in the sketch; the full decoding shows it.
    }
    if (Levels.SampleRate == 0)
      Levels.SampleRate = Decoder.SampleRate();
  }
  return Levels;
}
