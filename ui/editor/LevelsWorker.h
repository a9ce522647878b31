// The open file's levels for the editor's views, worked out on a thread of
// its own so that the window never waits for them: the exact levels kept
// from an earlier opening of the file, here or in the main window
// (WindowLevels.h), at once; else first a quick sketch of the whole file,
// then the exact levels in 10 ms bins as the decoding goes on (on every
// core), handed over a few times a second, and then kept. This is the one
// place where the editor asks for levels. Starting on another file, or
// destroying the worker, stops the work on the previous one at once.
#pragma once

#include "WindowLevels.h"
#include "audiolevels.h"
#include "levelcache.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TLevelsWorker : public QObject {
  Q_OBJECT
public:
  // 10 ms bins at the file's rate, as the main window's: a silence's middle
  // is found to 5 ms, and an hour's levels take 1.4 MB.
  static constexpr int32_t BinsPerSecond = WindowLevelBinsPerSecond;
  // How many places the sketch decodes.
  static constexpr int SketchPlaces = 2000;

  explicit TLevelsWorker(QObject* Parent = nullptr);
  ~TLevelsWorker() override;

  // Starts on FileName (as the engine takes it), whose rate is SampleRate,
  // after stopping the work on the previous file and forgetting its levels.
  void Start(const std::string& FileName, int32_t SampleRate);
  void Stop();

  const TLevelEnvelope& Sketch() const { return FSketch; }
  // The exact levels as far as they are decoded; all of them once Finished.
  const TLevelEnvelope& Levels() const { return FLevels; }
  bool Finished() const { return FFinished; }

signals:
  void SketchReady();
  // Levels() reaches further, or is finished.
  void LevelsGrown();

private:
  // Bins from FirstBin on, as the decoding thread saw them.
  struct TGrowth {
    size_t FirstBin = 0;
    std::vector<float> Bins;
    int64_t SampleCount = 0;
    std::vector<TDamage> Damage;
    bool Finished = false;
  };

  void Run(std::atomic<bool>& Cancel, uint64_t Generation, std::string FileName, int32_t SampleRate);
  void PostSketch(uint64_t Generation, TLevelEnvelope Sketch);
  void PostGrowth(uint64_t Generation, TGrowth Growth);

  const TLevelCache FCache;
  std::shared_ptr<std::atomic<bool>> FCancel;
  std::thread FThread;
  uint64_t FGeneration = 0;
  TLevelEnvelope FSketch;
  TLevelEnvelope FLevels;
  bool FFinished = false;
};
