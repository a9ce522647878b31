#include "LevelsWorker.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// The views grow this often at most while the decoding goes on.
constexpr auto GrowthInterval = std::chrono::milliseconds(250);

}  // namespace

TLevelsWorker::TLevelsWorker(QObject* Parent) : QObject(Parent), FCache(WindowLevelCache()) {}

TLevelsWorker::~TLevelsWorker()
{
  Stop();
}

void TLevelsWorker::Start(const std::string& FileName, int32_t SampleRate)
{
  Stop();
  FSketch = {};
  FLevels = {};
  FFinished = false;
  const uint64_t Generation = FGeneration;
  FCancel = std::make_shared<std::atomic<bool>>(false);
  FThread = std::thread(
      [this, Cancel = FCancel, Generation, FileName, SampleRate] { Run(*Cancel, Generation, FileName, SampleRate); });
}

void TLevelsWorker::Stop()
{
  ++FGeneration;  // what the old thread posted and is not delivered yet is dropped
  if (FCancel)
    *FCancel = true;
  // The decoding looks at the flag after every frame.
  if (FThread.joinable())
    FThread.join();
  FCancel.reset();
}

void TLevelsWorker::PostSketch(uint64_t Generation, TLevelEnvelope Sketch)
{
  QMetaObject::invokeMethod(
      this,
      [this, Generation, Sketch = std::move(Sketch)]() mutable {
        if (Generation != FGeneration)
          return;
        FSketch = std::move(Sketch);
        emit SketchReady();
      },
      Qt::QueuedConnection);
}

void TLevelsWorker::PostGrowth(uint64_t Generation, TGrowth Growth)
{
  QMetaObject::invokeMethod(
      this,
      [this, Generation, Growth = std::move(Growth)] {
        if (Generation != FGeneration)
          return;
        FLevels.Peak.resize(Growth.FirstBin);
        FLevels.Peak.insert(FLevels.Peak.end(), Growth.Bins.begin(), Growth.Bins.end());
        FLevels.SampleCount = Growth.SampleCount;
        FLevels.Damage = Growth.Damage;
        FFinished = Growth.Finished;
        emit LevelsGrown();
      },
      Qt::QueuedConnection);
}

void TLevelsWorker::Run(std::atomic<bool>& Cancel, uint64_t Generation, std::string FileName, int32_t SampleRate)
{
  try {
    const int64_t Bin = WindowLevelBin(SampleRate);
    // The rate and bin size are known before the first bin arrives.
    QMetaObject::invokeMethod(
        this,
        [this, Generation, SampleRate, Bin] {
          if (Generation != FGeneration)
            return;
          FLevels.SampleRate = SampleRate;
          FLevels.SamplesPerBin = Bin;
        },
        Qt::QueuedConnection);
    // Each growth sends the bins from the last one it sent on: that one may
    // have been still filling.
    size_t Sent = 0;
    auto Grow = [&](const TLevelEnvelope& SoFar, bool Finished) {
      const size_t From = std::min(Sent, SoFar.Peak.size());
      TGrowth Growth{From,
                     {SoFar.Peak.begin() + static_cast<std::ptrdiff_t>(From), SoFar.Peak.end()},
                     SoFar.SampleCount,
                     SoFar.Damage,
                     Finished};
      Sent = SoFar.Peak.empty() ? 0 : SoFar.Peak.size() - 1;
      PostGrowth(Generation, std::move(Growth));
    };
    // At once: the exact levels of an earlier opening.
    if (const std::optional<TLevelEnvelope> Kept = FCache.Find(FileName, Bin)) {
      Grow(*Kept, true);
      return;
    }
    PostSketch(Generation, SketchLevels(FileName, SketchPlaces, &Cancel));
    if (Cancel)
      return;
    auto NextGrowth = std::chrono::steady_clock::now() + GrowthInterval;
    const TLevelEnvelope Levels = FCache.Levels(FileName, Bin, &Cancel, [&](const TLevelEnvelope& SoFar) {
      if (std::chrono::steady_clock::now() < NextGrowth)
        return;
      Grow(SoFar, false);
      NextGrowth = std::chrono::steady_clock::now() + GrowthInterval;
    });
    if (!Cancel)
      Grow(Levels, true);
  } catch (const std::exception&) {
    // The file was analysed before the work began; what cannot be decoded
    // of it stays without levels, and the views keep what they have. The
    // levels are as finished as they will be.
    QMetaObject::invokeMethod(
        this,
        [this, Generation] {
          if (Generation != FGeneration)
            return;
          FFinished = true;
          emit LevelsGrown();
        },
        Qt::QueuedConnection);
  }
}
