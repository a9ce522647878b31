// Measures the loudness of the editor's pieces on a thread of its own, so
// that the window answers while a long file is decoded: each piece's
// integrated loudness and peak, and all of them together as an album's,
// with the level analysis' meter (MeasureStretches). Cancel, a new
// measuring, or destroying the worker stops the one under way at once.
#pragma once

#include "loudness.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

enum class TMeasureResult { Measured, Cancelled, Failed };

struct TMeasurement {
  TMeasureResult Result = TMeasureResult::Failed;
  QString Message;                        // why it failed
  std::vector<TSampleStretch> Stretches;  // what was measured
  std::vector<TLoudness> Pieces;          // one for each stretch
  TLoudness Together;                     // all stretches as one
};

class TLoudnessWorker : public QObject {
  Q_OBJECT
public:
  explicit TLoudnessWorker(QObject* Parent = nullptr);
  ~TLoudnessWorker() override;

  // Measures the stretches of FileName (as the engine takes it), which
  // decodes to SampleCount samples, after stopping what was under way.
  void Start(const std::string& FileName, std::vector<TSampleStretch> Stretches, int64_t SampleCount);
  // Finished follows with Cancelled.
  void Cancel();
  // Stops what is under way without a word: no Finished follows.
  void Stop();
  bool Busy() const { return FBusy; }

signals:
  // Samples decoded so far, of Total; a few times a second.
  void Progress(qint64 Done, qint64 Total);
  void Finished(const TMeasurement& Measurement);

private:
  void Run(std::atomic<bool>& Cancel, uint64_t Generation, const std::string& FileName,
           const std::vector<TSampleStretch>& Stretches, int64_t SampleCount);
  void Report(uint64_t Generation, TMeasurement Measurement);

  std::shared_ptr<std::atomic<bool>> FCancel;
  std::thread FThread;
  uint64_t FGeneration = 0;
  bool FBusy = false;
};
