#include "OverviewWorker.h"

#include "WindowLevels.h"

#include <QMetaObject>
#include <chrono>
#include <exception>

namespace {

// The strip repaints this often at most while the decoding goes on.
constexpr auto RepaintInterval = std::chrono::milliseconds(250);

}  // namespace

TOverviewWorker::TOverviewWorker(QObject* Parent) : QObject(Parent), FCache(WindowLevelCache()) {}

TOverviewWorker::~TOverviewWorker()
{
  Stop();
}

void TOverviewWorker::Start(const std::string& FileName, int32_t SampleRate, int32_t Duration, int Width)
{
  Stop();
  const uint64_t Generation = ++FGeneration;
  FJob = std::make_shared<TJob>();
  FThread = std::thread([this, Job = FJob, Generation, FileName, SampleRate, Duration, Width] {
    Run(*Job, Generation, FileName, SampleRate, Duration, Width);
    Job->Done = true;
  });
}

void TOverviewWorker::Stop()
{
  ++FGeneration;  // whatever the old thread has posted and not yet delivered is dropped
  if (FJob)
    FJob->Cancel = true;
  // The decoding looks at the flag after every frame: this waits well under
  // a millisecond.
  if (FThread.joinable())
    FThread.join();
  FJob.reset();
}

bool TOverviewWorker::IsWorking() const
{
  return FJob && !FJob->Done;
}

void TOverviewWorker::Post(uint64_t Generation, TOverview Overview)
{
  // Delivered on the window's thread, where the generation is compared.
  QMetaObject::invokeMethod(
      this,
      [this, Generation, Overview = std::move(Overview)] {
        if (Generation == FGeneration)
          emit Ready(Overview);
      },
      Qt::QueuedConnection);
}

void TOverviewWorker::Run(TJob& Job, uint64_t Generation, const std::string& FileName, int32_t SampleRate,
                          int32_t Duration, int Width)
{
  try {
    const int64_t Bin = WindowLevelBin(SampleRate);
    std::vector<float> Sketched;
    auto Picture = [&](const TLevelEnvelope& Levels, bool Finished) {
      const std::vector<float> Exact = ColumnPeaks(Levels, Duration, Width, Finished);
      return TOverview{
          KnownFirst(Exact, Sketched),
          SilentColumns(FindSilences(Levels, SilenceDbfs, MinSilenceSeconds), Levels.SampleRate, Duration, Width),
          Finished};
    };
    // At once: the exact levels of an earlier opening.
    if (const std::optional<TLevelEnvelope> Kept = FCache.Find(FileName, Bin)) {
      Post(Generation, Picture(*Kept, true));
      return;
    }

    // Else at once a sketch: one short stretch for each column.
    const TLevelEnvelope Sketch = SketchLevels(FileName, Width, &Job.Cancel);
    if (Job.Cancel)
      return;
    Sketched = ColumnPeaks(Sketch, Duration, Width, true);
    Post(Generation, {Sketched, {}, false});

    // Then exact, column by column as the decoding reaches them, the sketch
    // standing in for the columns not reached yet.
    auto NextRepaint = std::chrono::steady_clock::now() + RepaintInterval;
    const TLevelEnvelope Levels = FCache.Levels(FileName, Bin, &Job.Cancel, [&](const TLevelEnvelope& SoFar) {
      if (std::chrono::steady_clock::now() < NextRepaint)
        return;
      Post(Generation, Picture(SoFar, false));
      NextRepaint = std::chrono::steady_clock::now() + RepaintInterval;
    });
    if (!Job.Cancel)
      Post(Generation, Picture(Levels, true));
  } catch (const std::exception&) {
    // The file was analysed and opened before the work began; what cannot be
    // decoded of it just stays without an overview. The strip keeps what it has.
  }
}
