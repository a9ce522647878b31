#include "BatchWriter.h"

#include "filename.h"
#include "mp3cut.h"
#include "outputfolder.h"

#include <QMetaObject>
#include <chrono>
#include <csignal>
#include <exception>

using trimbrook::EInterrupted;
using trimbrook::NativePath;
using trimbrook::TCutBatch;
using trimbrook::TCutRequest;
using trimbrook::TMp3Source;
using trimbrook::TTargetMode;
using trimbrook::Utf8Name;

namespace {

// The window hears of the progress this often at most, however short the
// pieces are.
constexpr auto ReportInterval = std::chrono::milliseconds(40);

QString FromEngine(const std::string& Text)
{
  return QString::fromStdString(Text);
}

}  // namespace

TBatchWriter::TBatchWriter(QObject* Parent) : QObject(Parent) {}

TBatchWriter::~TBatchWriter()
{
  if (FCancel)
    *FCancel = true;
  if (FThread.joinable())
    FThread.join();
}

void TBatchWriter::Start(TWriteOrder Order)
{
  if (FThread.joinable())
    FThread.join();  // finished: its report is in
  FBusy = true;
  FCancel = std::make_shared<std::atomic<bool>>(false);
  FThread = std::thread([this, Cancel = FCancel, Order = std::move(Order)] { Run(Order, *Cancel); });
}

void TBatchWriter::Cancel()
{
  if (FCancel)
    *FCancel = true;
}

void TBatchWriter::Report(TWriteOutcome Outcome)
{
  QMetaObject::invokeMethod(
      this,
      [this, Outcome = std::move(Outcome)] {
        FBusy = false;
        emit Finished(Outcome);
      },
      Qt::QueuedConnection);
}

// Reported once everything the writing held is let go: the pieces not
// named, and the folders it made that are left empty, are gone by then.
void TBatchWriter::Run(const TWriteOrder& Order, std::atomic<bool>& Cancelled)
{
  bool Committing = false;  // from then on a failure says itself what became of the folder
  TWriteOutcome Outcome;
  try {
    Outcome = Write(Order, Cancelled, Committing);
  } catch (const EInterrupted& Interrupted) {
    // The pieces' names are taken back and their files gone: the program
    // now ends as the signal ends it, as it would have without the batch.
    std::signal(Interrupted.Signal(), SIG_DFL);
    std::raise(Interrupted.Signal());
    Outcome = {TWriteResult::Failed, Interrupted.what(), {}, {}};
  } catch (const std::exception& Error) {
    Outcome = {TWriteResult::Failed, FromEngine(Error.what()) + (Committing ? "" : "; nothing was written"), {}, {}};
  }
  Report(std::move(Outcome));
}

TWriteOutcome TBatchWriter::Write(const TWriteOrder& Order, std::atomic<bool>& Cancelled, bool& Committing)
{
  int64_t Total = 0;
  for (const TWriteJob& Job : Order.Jobs)
    Total += Job.End - Job.Start;
  const int Count = static_cast<int>(Order.Jobs.size());
  // Declared first, so it goes last: a folder the writing made is removed
  // again when it is left empty.
  const TOutputFolder Folder(Order.Folder);
  TMp3Source Source(Order.SourceFile);
  const TPieceTagger Tagger(Order.SourceFile, Order.CopySourceTags, TId3Version::V24);
  TCutBatch Batch(Source, Order.Folder);
  int64_t Done = 0;
  std::vector<trimbrook::TGainReport> Reports(Order.Jobs.size());
  auto NextReport = std::chrono::steady_clock::now();
  for (int I = 0; I < Count; ++I) {
    if (Cancelled)
      return {TWriteResult::Cancelled, {}, {}, {}};  // the batch is dropped: nothing of it stays
    const TWriteJob& Job = Order.Jobs[static_cast<size_t>(I)];
    if (const auto Now = std::chrono::steady_clock::now(); Now >= NextReport) {
      QMetaObject::invokeMethod(
          this, [this, Done, Total, I, Count] { emit Progress(Done, Total, I + 1, Count); }, Qt::QueuedConnection);
      NextReport = Now + ReportInterval;
    }
    TCutRequest Request;
    Request.Start = Job.Start;
    Request.End = Job.End;
    Request.Mode = Order.ReplaceExisting ? TTargetMode::ReplaceExisting : TTargetMode::KeepExisting;
    Request.Id3v2Tag = Tagger.Render(Job.Tags);
    Request.Gain = Job.Gain;
    Batch.Add(Request, Job.Name, &Reports[static_cast<size_t>(I)]);
    Done += Job.End - Job.Start;
  }
  if (Cancelled)
    return {TWriteResult::Cancelled, {}, {}, {}};
  Committing = true;
  QMetaObject::invokeMethod(
      this, [this] { emit Naming(); }, Qt::QueuedConnection);
  try {
    Batch.Commit();
  } catch (const std::exception& Error) {
    const std::string& Left = Batch.NotUndone();
    throw std::runtime_error(std::string(Error.what()) +
                             (Left.empty() ? "; nothing was written" : "; not everything could be put back: " + Left));
  }
  TWriteOutcome Outcome{TWriteResult::Written, {}, {}, std::move(Reports)};
  for (const TWriteJob& Job : Order.Jobs)
    Outcome.Files << FromEngine(Utf8Name(NativePath(Order.Folder) / NativePath(Job.Name)));
  return Outcome;
}
