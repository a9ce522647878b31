// Writes the editor's pieces as one batch on a thread of its own, so the
// window answers while it works: each piece is cut complete into a file
// without its name, and only once all are written do they all get their
// names, in one step (TCutBatch). Cancel before that leaves nothing: no
// piece, no hidden file, no folder the writing made.
#pragma once

#include "mp3cut.h"
#include "piecetags.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct TWriteJob {
  int64_t Start = 0, End = 0;  // the source's samples [Start, End)
  std::string Name;            // its file name in the folder
  TPieceTags Tags;
  trimbrook::TGainChange Gain;  // its gain and fades, through the engine's gain step
};

struct TWriteOrder {
  std::string SourceFile;  // as the engine takes it
  std::string Folder;      // made, with what is missing above it, if it is not there
  std::vector<TWriteJob> Jobs;
  bool CopySourceTags = false;
  // Whether files that have a piece's name are replaced; else the batch
  // fails before it names anything when a name is taken.
  bool ReplaceExisting = false;
};

enum class TWriteResult { Written, Cancelled, Failed };

struct TWriteOutcome {
  TWriteResult Result = TWriteResult::Failed;
  QString Message;    // why it failed
  QStringList Files;  // the paths written
  // What each job's gain did, in the jobs' order, once written.
  std::vector<trimbrook::TGainReport> GainReports;
};

class TBatchWriter : public QObject {
  Q_OBJECT
public:
  explicit TBatchWriter(QObject* Parent = nullptr);
  // Cancels what is being written, and waits for it to be undone.
  ~TBatchWriter() override;

  void Start(TWriteOrder Order);
  // Asks the writing to stop; Finished follows with Cancelled, unless the
  // pieces were being named already, which is not taken back.
  void Cancel();
  bool Busy() const { return FBusy; }

signals:
  // Samples of the pieces written so far, of Total; Piece (from 1) is the
  // one being written. First before the first piece, then a few times a
  // second.
  void Progress(qint64 Done, qint64 Total, int Piece, int Count);
  // All pieces are written; they are being forced to the disk and named,
  // which Cancel no longer stops.
  void Naming();
  void Finished(const TWriteOutcome& Outcome);

private:
  void Run(const TWriteOrder& Order, std::atomic<bool>& Cancelled);
  TWriteOutcome Write(const TWriteOrder& Order, std::atomic<bool>& Cancelled, bool& Committing);
  void Report(TWriteOutcome Outcome);

  std::shared_ptr<std::atomic<bool>> FCancel;
  std::thread FThread;
  bool FBusy = false;
};
