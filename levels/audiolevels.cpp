// DecodeLevels: the whole file decoded, its peaks gathered bin by bin, on
// every core the process may run on.
#include "audiolevels.h"

#include "chunkeddecoding.h"
#include "envelopebuilder.h"
#include "mpg123decoder.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace {

// How often Progress hears of the envelope while the decoding goes on.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

bool IsCancelled(const std::atomic<bool>* Cancel)
{
  return Cancel && Cancel->load(std::memory_order_relaxed);
}

// The cores this process may run on (fewer than the machine's where its
// affinity is narrowed, as taskset or a container does).
int UsableCores()
{
#ifdef __linux__
  cpu_set_t Cores;
  if (sched_getaffinity(0, sizeof Cores, &Cores) == 0)
    return std::max(1, CPU_COUNT(&Cores));
#endif
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

TLevelEnvelope DecodeWhole(TMpg123Decoder& Decoder, int64_t SamplesPerBin, const std::atomic<bool>* Cancel,
                           const TLevelProgress& Progress)
{
  TEnvelopeBuilder Builder(SamplesPerBin);
  TLevelEnvelope& Levels = Builder.Levels();
  if (const int64_t Expected = Decoder.Length(); Expected > 0)
    Levels.Peak.reserve(static_cast<size_t>(Expected / SamplesPerBin + 2));
  auto NextReport = std::chrono::steady_clock::now() + ProgressInterval;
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
    Builder.Add(Frame, Decoder.SampleRate());
    if (Progress && std::chrono::steady_clock::now() >= NextReport) {
      Progress(Levels);
      NextReport = std::chrono::steady_clock::now() + ProgressInterval;
    }
  }
  if (Levels.SampleCount == 0 && !IsCancelled(Cancel))
    throw EDecodeError("Cannot decode file \"" + Decoder.File()->Name() + "\": it holds no MPEG audio");
  if (Progress)
    Progress(Levels);
  return std::move(Levels);
}

TLevelEnvelope DecodeLevels(const std::string& FileName, int64_t SamplesPerBin, const std::atomic<bool>* Cancel,
                            const std::function<void(const TLevelEnvelope&)>& Progress)
{
  return DecodeLevels(FileName, SamplesPerBin, TDecodeOptions{}, Cancel, Progress);
}

TLevelEnvelope DecodeLevels(const std::string& FileName, int64_t SamplesPerBin, const TDecodeOptions& Options,
                            const std::atomic<bool>* Cancel, const std::function<void(const TLevelEnvelope&)>& Progress)
{
  if (SamplesPerBin <= 0)
    throw std::invalid_argument("DecodeLevels: SamplesPerBin must be above 0");
  const auto File = std::make_shared<TMpg123Decoder::TFile>(FileName);
  const int Threads = Options.Threads > 0 ? Options.Threads : UsableCores();
  if (Threads > 1)
    return DecodeInChunks(File, SamplesPerBin, Threads, Options.FramesPerChunk, Cancel, Progress, Options.Report);
  TMpg123Decoder Decoder(File);
  return DecodeWhole(Decoder, SamplesPerBin, Cancel, Progress);
}
