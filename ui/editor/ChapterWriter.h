// Marks the editor's pieces as chapters on a thread of its own, instead of
// cutting them: a copy of the source whose audio is the source's byte for
// byte, with one chapter a piece (titled as the table has it) in its ID3v2
// tag and the source's other frames kept; or, when asked, the same copy in
// the source's place, in one step. Either the marked file is complete, or
// nothing changed.
#pragma once

#include "mp3cut.h"
#include "splitplan.h"

#include <QObject>
#include <QString>
#include <string>
#include <thread>
#include <vector>

struct TChapterOrder {
  std::string SourceFile;                                              // as the engine takes it
  std::string Target;                                                  // the copy; empty: the source itself
  trimbrook::TTargetMode Mode = trimbrook::TTargetMode::KeepExisting;  // for a copy whose name is taken
  std::vector<TPiece> Pieces;
};

class TChapterWriter : public QObject {
  Q_OBJECT
public:
  explicit TChapterWriter(QObject* Parent = nullptr);
  // Waits for the file being written: it is soon done, and a half-done
  // one is never left.
  ~TChapterWriter() override;

  void Start(TChapterOrder Order);
  bool Busy() const { return FBusy; }

signals:
  // Error is empty when the marked file is written.
  void Finished(const QString& Error);

private:
  std::thread FThread;
  bool FBusy = false;
};
