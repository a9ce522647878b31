// DecodeLevels: the whole file decoded, its peaks gathered bin by bin.
#include "audiolevels.h"

#include "mpg123decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// How often Progress hears of the envelope while the decoding goes on.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

bool IsCancelled(const std::atomic<bool>* Cancel)
{
  return Cancel && Cancel->load(std::memory_order_relaxed);
}

float PeakOf(const float* Values, size_t Count, float Peak)
{
  for (size_t I = 0; I < Count; ++I)
    Peak = std::max(Peak, std::fabs(Values[I]));
  return Peak;
}

// Adds one decoded frame, splitting it where it crosses a bin boundary.
void AddFrame(TLevelEnvelope& Levels, const TMpg123Decoder::TFrame& Frame)
{
  const float* Values = Frame.Samples;
  int64_t Left = static_cast<int64_t>(Frame.Values / Frame.Channels);
  while (Left > 0) {
    const size_t Bin = static_cast<size_t>(Levels.SampleCount / Levels.SamplesPerBin);
    const int64_t RoomInBin = Levels.SamplesPerBin - Levels.SampleCount % Levels.SamplesPerBin;
    const int64_t Taken = std::min(Left, RoomInBin);
    if (Bin == Levels.Peak.size())
      Levels.Peak.push_back(0.0f);
    const size_t Count = static_cast<size_t>(Taken) * Frame.Channels;
    // Float decoding can overshoot full scale a little where the source clipped.
    Levels.Peak[Bin] = std::min(PeakOf(Values, Count, Levels.Peak[Bin]), 1.0f);
    Values += Count;
    Left -= Taken;
    Levels.SampleCount += Taken;
  }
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

void AddDamage(TLevelEnvelope& Levels, int64_t Samples)
{
  Levels.Damage.push_back({Levels.SampleCount, Levels.SampleCount + Samples});
  Levels.SampleCount += Samples;
  const auto Bins = static_cast<size_t>((Levels.SampleCount + Levels.SamplesPerBin - 1) / Levels.SamplesPerBin);
  if (Levels.Peak.size() < Bins)
    Levels.Peak.resize(Bins, 0.0f);
}

// Whether the frames have shown more than one bitrate. The first frame is
// left out: a cut's first frame may be one of its own bitrate in front of a
// CBR stream.
class TBitrateWatch {
public:
  void Add(int32_t Bitrate)
  {
    if (FFrames == 1)
      FBitrate = Bitrate;
    else if (FFrames > 1 && Bitrate != FBitrate)
      FVaries = true;
    ++FFrames;
  }
  bool Varies() const { return FVaries; }

private:
  int64_t FFrames = 0;
  int32_t FBitrate = 0;
  bool FVaries = false;
};

}  // namespace

TLevelEnvelope DecodeLevels(const std::string& FileName, int64_t SamplesPerBin, const std::atomic<bool>* Cancel,
                            const std::function<void(const TLevelEnvelope&)>& Progress)
{
  if (SamplesPerBin <= 0)
    throw std::invalid_argument("DecodeLevels: SamplesPerBin must be above 0");
  TMpg123Decoder Decoder(FileName);
  TLevelEnvelope Levels;
  Levels.SamplesPerBin = SamplesPerBin;
  if (const int64_t Expected = Decoder.Length(); Expected > 0)
    Levels.Peak.reserve(static_cast<size_t>(Expected / SamplesPerBin + 2));
  auto NextReport = std::chrono::steady_clock::now() + ProgressInterval;
  TBitrateWatch Bitrates;
  TMpg123Decoder::TFrame Frame;
  while (!IsCancelled(Cancel)) {
    try {
      if (!Decoder.NextFrame(Frame))
        break;
    } catch (const EDecodeError&) {
      // A decoding error after the audio began (a file cut short) ends the
      // envelope where it is.
      if (Levels.SampleCount == 0)
        throw;
      break;
    }
    if (Levels.SampleRate == 0)
      Levels.SampleRate = Decoder.SampleRate();
    Bitrates.Add(Frame.Bitrate);
    if (Frame.SkippedBytes > 0)
      AddDamage(Levels, DamageSamples(Frame, Levels.SampleRate, Bitrates.Varies()));
    AddFrame(Levels, Frame);
    if (Progress && std::chrono::steady_clock::now() >= NextReport) {
      Progress(Levels);
      NextReport = std::chrono::steady_clock::now() + ProgressInterval;
    }
  }
  if (Levels.SampleCount == 0 && !IsCancelled(Cancel))
    throw EDecodeError("Cannot decode file \"" + FileName + "\": it holds no MPEG audio");
  if (Progress)
    Progress(Levels);
  return Levels;
}
