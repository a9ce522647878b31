// Works out the timeline's overview of one file at a time, on a thread of
// its own, so that the window never waits for it: the exact levels kept
// from an earlier opening of the file (WindowLevels.h) at once; else first
// a quick sketch of the whole file (SketchLevels), then the exact levels as
// the full decoding goes on (DecodeLevels, on every core), a few times a
// second, with the silences found so far, and then keeps them. Starting on
// another file, or destroying the worker, stops the work on the previous
// one at once; nothing of it is reported after that.
#pragma once

#include "OverviewColumns.h"
#include "levelcache.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// What the strip shows of the file's sound.
struct TOverview {
  std::vector<float> Peaks;        // per column, 0..1 of full scale (UnknownColumn: not known yet)
  std::vector<TColumnRun> Silent;  // the columns of silences of at least MinSilenceSeconds
  bool Exact = false;              // the whole file is decoded
};

// Silences worth showing: at least this long, every moment below this level.
inline constexpr double MinSilenceSeconds = 1.0;
inline constexpr double SilenceDbfs = -50.0;

class TOverviewWorker : public QObject {
  Q_OBJECT
public:
  explicit TOverviewWorker(QObject* Parent = nullptr);
  ~TOverviewWorker() override;

  // Starts on FileName (as the engine takes it, of SampleRate as its
  // analysis found) for a strip of Width columns over Duration whole
  // seconds, after stopping the work on the previous file.
  void Start(const std::string& FileName, int32_t SampleRate, int32_t Duration, int Width);
  // Stops the work at once; Ready is not emitted for it any more.
  void Stop();
  // Whether a thread is still working on the current file.
  bool IsWorking() const;

signals:
  // A new state of the overview of the file last started on.
  void Ready(const TOverview& Overview);

private:
  struct TJob {
    std::atomic<bool> Cancel = false;
    std::atomic<bool> Done = false;
  };

  void Run(TJob& Job, uint64_t Generation, const std::string& FileName, int32_t SampleRate, int32_t Duration,
           int Width);
  void Post(uint64_t Generation, TOverview Overview);

  const TLevelCache FCache;
  std::shared_ptr<TJob> FJob;
  std::thread FThread;
  uint64_t FGeneration = 0;  // of the current file; results of earlier ones are dropped
};
