/*
 * A worker thread builds the tag and writes the file, then queues the outcome back to the object's
 * own thread, which alone touches FBusy and emits Finished.
 */
#include "ChapterWriter.h"

#include "markedtag.h"

#include <QMetaObject>
#include <exception>

using trimbrook::TMp3Source;

TChapterWriter::TChapterWriter(QObject* Parent) : QObject(Parent) {}

TChapterWriter::~TChapterWriter()
{
  if (FThread.joinable())
    FThread.join();
}

void TChapterWriter::Start(TChapterOrder Order)
{
  // Assigning over a joinable std::thread ends the program, even when its work is done.
  if (FThread.joinable())
    FThread.join();  // finished: its report is in
  FBusy = true;
  FThread = std::thread([this, Order = std::move(Order)] {
    QString Error;
    try {
      // A source of its own: the window's serves the window's thread.
      TMp3Source Source(Order.SourceFile);
      const auto Tag = MarkedTag(Source, Order.Pieces, TId3Version::V24);
      if (Order.Target.empty())
        Source.ReplaceTag(Tag);
      else
        Source.CopyWithTag(Tag, Order.Target, Order.Mode);
    } catch (const std::exception& Failure) {
      // Caught here because an exception leaving the thread's function would terminate the
      // program.
      Error = QString::fromStdString(Failure.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, Error] {
          FBusy = false;
          emit Finished(Error);
        },
        Qt::QueuedConnection);
  });
}
