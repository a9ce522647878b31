// The program's main window: open an MP3, mark a segment on the timeline or in
// the time fields, play it, and split it into a new numbered file.
#pragma once

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TMP3;
class TMediaPlayer;
class TOverviewWorker;
class TTimeEdit;
class TTimeline;
struct TOverview;

class TFrmMain : public QMainWindow {
  Q_OBJECT
public:
  // The window plays through Player, which must outlive it.
  explicit TFrmMain(TMediaPlayer& Player, QWidget* Parent = nullptr);
  ~TFrmMain() override;

  // Opens and analyses the file at Path and sets the window up for it, as
  // the Open command does once the user has picked a file. A file that
  // cannot be opened is reported and the previous one stays.
  void OpenMP3File(const QString& Path);
  // Opens the file named on the program's command line as the Open command
  // opens a chosen one: the same checks and messages, and the open dialog
  // starts there next time. It opens once the event loop runs, so that an
  // error box comes up over the window that is shown by then.
  void OpenFileFromCommandLine(const QString& Path);

signals:
  // The user asked for the track editor on the open file.
  void SplitIntoTracks(const QString& FileName);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private slots:
  void Timer1Timer();

private:
  // What the Play/Pause button offers.
  enum class TPlayLook { Play = 0, Pause = 1 };

  void CreateActions();
  void CreateMenus();
  void CreateToolBar(QWidget* Client);
  void CreateTimeline(QWidget* Client);
  void CreateSegmentBox(QWidget* Panel2);
  void CreateOutputBox(QWidget* Panel2);
  void CreateInformationBox(QWidget* Panel2);
  void CreateStatusBar();
  void SetFocusOrder();
  void ConnectHandlers();
  void CentreOnScreen();

  void LoadSettings();
  void ActOpenMP3FileExecute();
  void OpenChosenFile(const QString& Path);
  void ActSplitIntoTracksExecute();
  void FormDragOver(QDragMoveEvent* Event);
  void FormDragDrop(QDropEvent* Event);
  void mnuHelpClick();
  void mnuAboutClick();
  void Exit1Click();
  void SpeedButton1Click();
  void chkIncludeID3Click();
  void edtOutputDirMouseMove();
  void ResetPositionFields(bool Enabled);

  void EditStartChange(TTimeEdit* Field);
  void EditStartExit(TTimeEdit* Field);
  void ClampToDuration(TTimeEdit* Field);
  void btnStartClick();
  void btnEndClick();
  void CopyCurrentPositionTo(TTimeEdit* Field);
  void PaintBox1Paint();
  void PaintBox1MouseMove(int X, int Y);
  void PaintBox1MouseLeave();
  void PaintBox1Click();
  void ShowFileOverview();
  void OverviewReady(const TOverview& Overview);

  void SetPlayButtonLook(TPlayLook Look);
  void btnPlayClick();
  void ShowSegmentLength();

  void btnCutClick();
  QString SaveSegmentUnderFreeName(int32_t Start, int32_t End);
  void ShowWrittenFile(const QString& Target);
  void EscapePressed();

  TMediaPlayer& FPlayer;

  // Window state.
  std::unique_ptr<TMP3> FMP3;  // the open file, none before the first
  QString FFileName;           // its full path
  int32_t FDuration = 0;       // its playing time in whole seconds
  int32_t FCurrentPos = 0;     // what Start and End copy; where a click seeks
  int FMouseX = 0;             // pointer over the timeline, in its pixels
  int FMouseY = 0;
  TPlayLook FPlayLook = TPlayLook::Play;
  // The current-position field shows where the player was at the last tick,
  // not a time the user set: after the end of the file, Play starts over.
  bool FCurrentFromPlayer = false;

  // Commands.
  QAction* ActOpenMP3File = nullptr;
  QAction* ActSplitIntoTracks = nullptr;  // the way into the track editor
  QAction* Exit1 = nullptr;
  QAction* mnuHelp = nullptr;
  QAction* mnuAbout = nullptr;

  // Timeline.
  QLabel* ImageBass1 = nullptr;
  TTimeline* PaintBox1 = nullptr;
  QLabel* lblHint = nullptr;
  TOverviewWorker* FOverview = nullptr;  // works out what the timeline shows of the file's sound

  // Segment and playback.
  QPushButton* btnCut = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnEnd = nullptr;
  TTimeEdit* EditStart = nullptr;
  TTimeEdit* EditEnd = nullptr;
  QPushButton* btnPlay = nullptr;
  TTimeEdit* EditCurr = nullptr;

  // Output settings.
  QLineEdit* edtOutputDir = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QCheckBox* chkIncludeID3 = nullptr;

  // MP3 information.
  QLabel* lblCodec = nullptr;
  QLabel* lblDuration = nullptr;
  QLabel* lblFileSize = nullptr;

  QLabel* StatusPanel0 = nullptr;  // the first panel: the file the last Split wrote
  QLabel* StatusPanel1 = nullptr;  // the second panel: the segment's length
  QString FLastChosenFile;         // where the open dialog opens next time
  QTimer* Timer1 = nullptr;
};
