// TEnvelopeBuilder: the peaks of decoded frames, bin by bin, and the time
// that damage takes.
#include "envelopebuilder.h"

#include <algorithm>
#include <cmath>

namespace {

float PeakOf(const float* Values, size_t Count, float Peak)
{
  for (size_t I = 0; I < Count; ++I)
    Peak = std::max(Peak, std::fabs(Values[I]));
  return Peak;
}

// The time that damage in front of Frame took from the timeline (see
// TDamage): in a CBR stream its bytes over the mean frame length, in whole
// frames.
int64_t DamageSamples(const TMpg123Decoder::TFrame& Frame, int32_t SampleRate, bool BitrateVaries)
{
  if (Frame.VbrStream || BitrateVaries || Frame.Bitrate <= 0 || SampleRate <= 0)
    return 0;
  const double MeanLength = Frame.Bitrate / 8.0 * Frame.SamplesPerFrame / SampleRate;
  return std::llround(static_cast<double>(Frame.SkippedBytes) / MeanLength) * Frame.SamplesPerFrame;
}

}  // namespace

void TBitrateWatch::Add(int32_t Bitrate)
{
  if (FFrames == 1)
    FBitrate = Bitrate;
  else if (FFrames > 1 && Bitrate != FBitrate)
    FVaries = true;
  FFrames = std::min<int64_t>(FFrames + 1, 2);
}

TEnvelopeBuilder::TEnvelopeBuilder(int64_t SamplesPerBin, const TEnvelopeState& State)
    : FFirstBin(State.Sample / SamplesPerBin), FBitrates(State.Bitrates)
{
  FLevels.SamplesPerBin = SamplesPerBin;
  FLevels.SampleCount = State.Sample;
  FLevels.SampleRate = State.SampleRate;
}

void TEnvelopeBuilder::Add(const TMpg123Decoder::TFrame& Frame, int32_t DecoderRate)
{
  if (FLevels.SampleRate == 0)
    FLevels.SampleRate = DecoderRate;
  FBitrates.Add(Frame.Bitrate);
  if (Frame.SkippedBytes > 0)
    AddDamage(DamageSamples(Frame, FLevels.SampleRate, FBitrates.Varies()));
  AddSamples(Frame);
}

void TEnvelopeBuilder::AddSamples(const TMpg123Decoder::TFrame& Frame)
{
  const float* Values = Frame.Samples;
  int64_t Left = static_cast<int64_t>(Frame.Values / Frame.Channels);
  while (Left > 0) {
    const auto Bin = static_cast<size_t>(FLevels.SampleCount / FLevels.SamplesPerBin - FFirstBin);
    const int64_t RoomInBin = FLevels.SamplesPerBin - FLevels.SampleCount % FLevels.SamplesPerBin;
    const int64_t Taken = std::min(Left, RoomInBin);
    if (Bin == FLevels.Peak.size())
      FLevels.Peak.push_back(0.0f);
    const size_t Count = static_cast<size_t>(Taken) * Frame.Channels;
    // Float decoding can overshoot full scale a little where the source clipped.
    FLevels.Peak[Bin] = std::min(PeakOf(Values, Count, FLevels.Peak[Bin]), 1.0f);
    Values += Count;
    Left -= Taken;
    FLevels.SampleCount += Taken;
  }
}

void TEnvelopeBuilder::AddDamage(int64_t Samples)
{
  FLevels.Damage.push_back({FLevels.SampleCount, FLevels.SampleCount + Samples});
  FLevels.SampleCount += Samples;
  const auto Bins =
      static_cast<size_t>((FLevels.SampleCount + FLevels.SamplesPerBin - 1) / FLevels.SamplesPerBin - FFirstBin);
  if (FLevels.Peak.size() < Bins)
    FLevels.Peak.resize(Bins, 0.0f);
}
