/*
 * Runs one loudness measuring at a time on its own thread and hands the outcome back through
 * queued calls, so that the signals go out on the object's own thread. Start first stops and joins
 * the old run, then launches Run with a fresh cancel flag and the current generation number.
 * Posted calls compare that number with FGeneration and do nothing once Stop has raised it. Cancel
 * alone leaves the generation as it is, so its run still ends in Finished.
 */
#include "LoudnessWorker.h"

#include <QMetaObject>
#include <chrono>
#include <exception>

namespace {

// The window hears of the progress this often at most.
constexpr auto ReportInterval = std::chrono::milliseconds(100);

}  // namespace

TLoudnessWorker::TLoudnessWorker(QObject* Parent) : QObject(Parent) {}

TLoudnessWorker::~TLoudnessWorker()
{
  Stop();
}

void TLoudnessWorker::Start(const std::string& FileName, std::vector<TSampleStretch> Stretches, int64_t SampleCount)
{
  Stop();
  FBusy = true;
  const uint64_t Generation = FGeneration;
  FCancel = std::make_shared<std::atomic<bool>>(false);
  // The lambda holds its own share of the flag and copies of the rest, so the thread depends on no
  // argument of Start.
  FThread = std::thread([this, Cancel = FCancel, Generation, FileName, Stretches = std::move(Stretches), SampleCount] {
    Run(*Cancel, Generation, FileName, Stretches, SampleCount);
  });
}

void TLoudnessWorker::Cancel()
{
  if (FCancel)
    *FCancel = true;
}

// The decoding looks at the flag after every frame.
void TLoudnessWorker::Stop()
{
  ++FGeneration;  // what the old thread posted and is not delivered yet is dropped
  Cancel();
  // A thread that has run to its end is still joinable, and assigning a new one over it would
  // terminate the program.
  if (FThread.joinable())
    FThread.join();
  FCancel.reset();
  FBusy = false;
}

void TLoudnessWorker::Report(uint64_t Generation, TMeasurement Measurement)
{
  QMetaObject::invokeMethod(
      this,
      [this, Generation, Measurement = std::move(Measurement)] {
        if (Generation != FGeneration)
          return;
        // Cleared before the signal, so a slot of Finished already finds Busy() false.
        FBusy = false;
        emit Finished(Measurement);
      },
      Qt::QueuedConnection);
}

void TLoudnessWorker::Run(std::atomic<bool>& Cancel, uint64_t Generation, const std::string& FileName,
                          const std::vector<TSampleStretch>& Stretches, int64_t SampleCount)
{
  TMeasurement Measurement;
  Measurement.Stretches = Stretches;
  try {
    auto NextReport = std::chrono::steady_clock::now();
    const auto Meters = MeasureStretches(FileName, Stretches, [&](int64_t Decoded) {
      if (const auto Now = std::chrono::steady_clock::now(); Now >= NextReport) {
        NextReport = Now + ReportInterval;
        QMetaObject::invokeMethod(
            this,
            [this, Generation, Decoded, SampleCount] {
              if (Generation == FGeneration)
                emit Progress(Decoded, SampleCount);
            },
            Qt::QueuedConnection);
      }
      return !Cancel;
    });
    // A flag raised after the last frame still counts: the meters are then thrown away.
    if (Cancel) {
      Measurement.Result = TMeasureResult::Cancelled;
    } else {
      for (const TLoudnessMeter& Meter : Meters)
        Measurement.Pieces.push_back(Meter.Result());
      Measurement.Together = TLoudnessMeter::Together(Meters);
      Measurement.Result = TMeasureResult::Measured;
    }
  } catch (const std::exception& Error) {
    // An exception leaving the thread's function would end the program, so it becomes a result
    // with a message.
    Measurement.Result = TMeasureResult::Failed;
    Measurement.Message = QString::fromStdString(Error.what());
  }
  Report(Generation, std::move(Measurement));
}
