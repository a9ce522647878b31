/*
 * Measures stretches of a file with libebur128 meters and turns a reading into a whole number of
 * gain steps. MeasureStretches decodes the file once and passes each stretch's part of a frame to
 * that stretch's meter through Add. Result then reads one meter, Together pools several, and
 * NormalizingSteps works on either reading without touching a meter.
 */
#include "loudness.h"

#include <algorithm>
#include <ebur128.h>
#include <stdexcept>

#include "mp3cut.h"
#include "mpg123decoder.h"

using trimbrook::DecibelsPerStep;

struct TLoudnessMeter::TState {
  ebur128_state* Meter = nullptr;
  int Channels = 0;
  int32_t SampleRate = 0;
  ~TState() { ebur128_destroy(&Meter); }
};

namespace {

// Histogram mode: memory that does not grow with the length, at a
// resolution (0.01 LU) far finer than a step.
constexpr int MeterMode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_HISTOGRAM;

}  // namespace

TLoudnessMeter::TLoudnessMeter(int Channels, int32_t SampleRate) : FState(std::make_unique<TState>())
{
  FState->Meter = ebur128_init(static_cast<unsigned>(Channels), static_cast<unsigned long>(SampleRate), MeterMode);
  if (!FState->Meter)
    throw std::runtime_error("The loudness meter cannot start");
  FState->Channels = Channels;
  FState->SampleRate = SampleRate;
}

// Defaulted here, where TState is complete, as the unique_ptr needs. A moved-from meter has no
// state, so it may only be destroyed or assigned to.
TLoudnessMeter::~TLoudnessMeter() = default;
TLoudnessMeter::TLoudnessMeter(TLoudnessMeter&& Other) noexcept = default;
TLoudnessMeter& TLoudnessMeter::operator=(TLoudnessMeter&& Other) noexcept = default;

void TLoudnessMeter::Add(const float* Samples, size_t Frames, int Channels, int32_t SampleRate)
{
  if (Channels != FState->Channels || SampleRate != FState->SampleRate) {
    ebur128_change_parameters(FState->Meter, static_cast<unsigned>(Channels), static_cast<unsigned long>(SampleRate));
    FState->Channels = Channels;
    FState->SampleRate = SampleRate;
  }
  // Frames counts samples per channel: 1152 stereo frames are 2304 floats.
  ebur128_add_frames_float(FState->Meter, Samples, Frames);
}

namespace {

double PeakOf(ebur128_state* Meter, int Channels)
{
  double Peak = 0;
  for (int Channel = 0; Channel < Channels; ++Channel) {
    double Value = 0;
    if (ebur128_sample_peak(Meter, static_cast<unsigned>(Channel), &Value) == EBUR128_SUCCESS)
      Peak = std::max(Peak, Value);
  }
  return Peak;
}

}  // namespace

// A failed query or -inf leaves Lufs at its default, which is what Silent() looks for.
TLoudness TLoudnessMeter::Result() const
{
  TLoudness Loudness;
  double Lufs = 0;
  if (ebur128_loudness_global(FState->Meter, &Lufs) == EBUR128_SUCCESS && std::isfinite(Lufs))
    Loudness.Lufs = Lufs;
  Loudness.Peak = PeakOf(FState->Meter, FState->Channels);
  return Loudness;
}

// libebur128 gates the blocks of all meters as one programme, so this is no average of their Lufs
// values. That call returns no peak, hence the separate maximum. An empty span gives silence with
// peak 0.
TLoudness TLoudnessMeter::Together(std::span<const TLoudnessMeter> Meters)
{
  std::vector<ebur128_state*> States;
  TLoudness Loudness;
  for (const auto& Meter : Meters) {
    States.push_back(Meter.FState->Meter);
    Loudness.Peak = std::max(Loudness.Peak, Meter.Result().Peak);
  }
  double Lufs = 0;
  if (!States.empty() && ebur128_loudness_global_multiple(States.data(), States.size(), &Lufs) == EBUR128_SUCCESS &&
      std::isfinite(Lufs))
    Loudness.Lufs = Lufs;
  return Loudness;
}

std::vector<TLoudnessMeter> MeasureStretches(const std::string& FileName, const std::vector<TSampleStretch>& Stretches,
                                             const TMeasureProgress& Progress)
{
  TMpg123Decoder Decoder(FileName);
  // Filled at the first frame, when channels and rate are known; Meters[i] belongs to
  // Stretches[i].
  std::vector<TLoudnessMeter> Meters;
  int64_t Sample = 0;  // of the frame's first sample
  TMpg123Decoder::TFrame Frame;
  while (Decoder.NextFrame(Frame)) {
    const int Channels = Frame.Channels;
    const int64_t Count = static_cast<int64_t>(Frame.Values) / Channels;
    if (Meters.empty())
      for (size_t i = 0; i < Stretches.size(); ++i)
        Meters.emplace_back(Channels, Decoder.SampleRate());
    // Each stretch takes the part of the frame that lies in it.
    for (size_t i = 0; i < Stretches.size(); ++i) {
      // A frame can straddle a border: at Sample 440064 with 1152 samples, a stretch ending at
      // 441000 gets the first 936 and one starting there the other 216.
      const int64_t From = std::max(Stretches[i].Start, Sample);
      const int64_t To = std::min(Stretches[i].End, Sample + Count);
      if (From < To)
        Meters[i].Add(Frame.Samples + (From - Sample) * Channels, static_cast<size_t>(To - From), Channels,
                      Decoder.SampleRate());
    }
    Sample += Count;
    if (Progress && !Progress(Sample))
      break;
  }
  // A file that decodes to nothing measures as silence.
  while (Meters.size() < Stretches.size())
    Meters.emplace_back(2, 44100);
  return Meters;
}

TNormalizing NormalizingSteps(const TLoudness& Loudness, double TargetLufs, bool AllowClipping)
{
  TNormalizing Result;
  if (!Loudness.Silent()) {
    Result.Steps = trimbrook::StepsNearest(TargetLufs - Loudness.Lufs);
    // The most steps that keep the peak at or below full scale.
    if (!AllowClipping && Loudness.Peak > 0) {
      // Rounded down, so a peak of 1.2 (+1.58 dBFS) at about 1.505 dB a step gives -2: a limit
      // below 0 lowers the gain even when the target asks for no change. The 1e-9 keeps a quotient
      // that rounding left just under a whole number from losing a step.
      const auto Limit = static_cast<int32_t>(std::floor(-Loudness.PeakDbfs() / DecibelsPerStep + 1e-9));
      if (Limit < Result.Steps) {
        Result.Steps = Limit;
        Result.HeldBack = true;
      }
    }
  }
  Result.PeakDbfs = Loudness.PeakDbfs() + Result.Steps * DecibelsPerStep;
  Result.Lufs = Loudness.Lufs + Result.Steps * DecibelsPerStep;
  return Result;
}
