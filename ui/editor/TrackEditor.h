// The track editor: a window of its own, beside the main window, that cuts
// one file into many pieces at once. The whole file across the top, a
// detail view below it down to single samples, the pieces as a table, the
// plan's sources and the output beside it; every edit can be undone (the
// gains too), every cut point heard before anything is written, and all
// pieces are written as one batch, louder, softer or faded as the table
// and the output say, or marked as chapters of a copy of the source.
#pragma once

#include "PlanEdits.h"
#include "splitplan.h"

#include <QMainWindow>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QTabWidget;
class TBatchWriter;
class TChapterWriter;
class TLevelsWorker;
class TLoudnessWorker;
class TMediaPlayer;
class TOutputPanel;
class TOverviewStrip;
class TPiecesModel;
class TPlanSourcePanel;
class TPlaybackSequence;
class TSampleDecoder;
class TTimeRuler;
class TWaveformView;
struct TMeasurement;
struct TWriteOutcome;
namespace trimbrook {
class TMp3Source;
}

class TTrackEditor : public QMainWindow {
  Q_OBJECT
public:
  // The editor plays through Player, which must outlive it and which no
  // other window uses.
  explicit TTrackEditor(TMediaPlayer& Player, QWidget* Parent = nullptr);
  ~TTrackEditor() override;

  // Shows the window on the file at Path: the pieces marked on it stay as
  // they were when it is the file open already.
  void ShowFile(const QString& Path);
  // Opens and analyses the file; one that cannot be opened is reported and
  // the previous one stays. False then, or when the user kept the pieces
  // marked on the previous one.
  bool OpenFile(const QString& Path);
  const QString& FileName() const { return FFileName; }

protected:
  void closeEvent(QCloseEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateViews();
  void CreateStatusBar();
  void ConnectHandlers();
  void LoadSettings();
  void SaveSettings();
  QAction* MakeAction(const char* Name, const QString& Text, const QKeySequence& Shortcut, const QString& Tip);

  // What the user does.
  void OpenClick();
  void LoadPlanClick();
  void SavePlanAsCueSheetClick();
  void SavePlanAsTrackListClick();
  void WritePiecesClick();
  void WriteChaptersClick();
  void CancelClick();
  void ShowInFolderClick();
  void AddBoundaryAtPositionClick();
  void RemoveBoundaryClick();
  void MergePiecesClick();
  void DeletePiecesClick();
  void SelectBoundaryClick(int Step);
  void NudgeClick(double Seconds);
  void NudgeToSilenceClick(int Direction);
  void SnapToSilencesClick();
  void ChangeGainClick(int32_t Steps);
  void NormalizeClick();
  void ZoomInClick();
  void ZoomOutClick();
  void ZoomToSelectionClick();
  void ZoomAllClick();
  void PlayPauseClick();
  void PlayPieceClick();
  void HearTheCutClick();
  void GoToClick(int64_t Sample);
  void PlanAtSilencesAsked();
  void PlanEveryAsked(const QString& Length);
  void PlanCountAsked(int Count);
  void PlanFromListAsked(const QString& List);
  void PlanAtChaptersAsked();
  void ViewPositionPicked(int64_t Sample);
  void BoundarySelected(size_t Boundary);
  void TableSelectionChanged();
  void PiecesChanged();
  void LevelsGrown();
  void PlanRuleChanged();
  void ShowSilences();
  void NamingChanged();
  void WritingProgressed(qint64 Done, qint64 Total, int Piece, int Count);
  void WritingNamed();
  void WritingFinished(const TWriteOutcome& Outcome);
  void MeasuringProgressed(qint64 Done, qint64 Total);
  void MeasuringFinished(const TMeasurement& Measurement);
  void ChaptersWritten(const QString& Error);
  void FollowPlayback();
  void PlaybackEnded();

  void SetPosition(int64_t Sample);
  void ShowSpan();
  void ShowStatus(const QString& Text);
  void UpdateCommands();
  void UsePlan(const TSplitPlan& Plan, const QString& What, const QString& Said = {});
  size_t JoinShortPieces(TSplitPlan& Plan) const;
  TSplitPlan SilencePlan(size_t& Joined) const;
  void ReadChapters();
  void ReopenSource();
  void ShowBusy(const QString& Text, bool Cancellable);
  void HideBusy();
  bool Busy() const;
  void ReportGains(const TWriteOutcome& Outcome);
  void MarkWritten();
  bool LeavePiecesOf(const QString& NextFile);
  std::optional<size_t> CurrentBoundary() const;
  std::pair<int, int> SelectedRows() const;
  double Seconds(int64_t Sample) const;
  TSourceClock Clock() const;
  void SavePlan(const QString& Filter, const QString& Suffix, bool CueSheet);

  TMediaPlayer& FPlayer;
  std::unique_ptr<trimbrook::TMp3Source> FSource;
  QString FFileName;
  QString FWrittenFolder;           // where the last batch went
  std::vector<TSilence> FSilences;  // under the panel's rule, in the levels known so far
  bool FSelecting = false;          // the table's and the views' selections are being matched
  QString FNamingProblem;           // shown last in the status bar
  // The file's chapters as a plan, and what was odd about them or why
  // there is none.
  std::optional<TSplitPlan> FChapterPlan;
  QString FChapterProblem;
  // What is being done in the background, for when it is done.
  uint64_t FPiecesVersion = 0;         // counts the changes of the pieces
  uint64_t FWrittenVersion = 0;        // the pieces' version when writing began
  std::vector<int32_t> FWritingSteps;  // the gain of each piece being written
  int FChapterCount = 0;
  double FNormalizingTarget = 0;
  bool FNormalizingAlbum = false;
  QString FChaptersTarget;  // the marked file; the source itself when marked in place
  bool FChaptersInPlace = false;

  TPiecesModel* FModel = nullptr;
  TLevelsWorker* FLevels = nullptr;
  TSampleDecoder* FDecoder = nullptr;
  TBatchWriter* FWriter = nullptr;
  TLoudnessWorker* FLoudness = nullptr;
  TChapterWriter* FChapterWriter = nullptr;
  TPlaybackSequence* FPlayback = nullptr;
  QTimer* FFollow = nullptr;

  TOverviewStrip* FOverview = nullptr;
  TTimeRuler* FRuler = nullptr;
  TWaveformView* FView = nullptr;
  QTableView* FTable = nullptr;
  QTabWidget* FPanels = nullptr;
  TPlanSourcePanel* FPlanPanel = nullptr;
  TOutputPanel* FOutputPanel = nullptr;
  QSplitter* FVerticalSplit = nullptr;
  QSplitter* FHorizontalSplit = nullptr;
  QLabel* FPositionText = nullptr;
  QProgressBar* FProgress = nullptr;
  QPushButton* FCancel = nullptr;
  QPushButton* FShowInFolder = nullptr;

  QAction* ActOpen = nullptr;
  QAction* ActLoadPlan = nullptr;
  QAction* ActSaveCueSheet = nullptr;
  QAction* ActSaveTrackList = nullptr;
  QAction* ActWrite = nullptr;
  QAction* ActWriteChapters = nullptr;
  QAction* ActShowInFolder = nullptr;
  QAction* ActClose = nullptr;
  QAction* ActUndo = nullptr;
  QAction* ActRedo = nullptr;
  QAction* ActAddBoundary = nullptr;
  QAction* ActRemoveBoundary = nullptr;
  QAction* ActMerge = nullptr;
  QAction* ActDelete = nullptr;
  QAction* ActPreviousBoundary = nullptr;
  QAction* ActNextBoundary = nullptr;
  std::vector<QAction*> FNudges;
  QAction* ActSnap = nullptr;
  QAction* ActLouder = nullptr;
  QAction* ActSofter = nullptr;
  QAction* ActNormalize = nullptr;
  QAction* ActZoomIn = nullptr;
  QAction* ActZoomOut = nullptr;
  QAction* ActZoomToSelection = nullptr;
  QAction* ActZoomAll = nullptr;
  QAction* ActPlayPause = nullptr;
  QAction* ActPlayPiece = nullptr;
  QAction* ActHearCut = nullptr;
  QAction* ActGoToStart = nullptr;
  QAction* ActGoToEnd = nullptr;
};
