/*
 * Splits an MP3 file into pieces: this window turns plans, edits and clicks into calls on the
 * model, the views, the player and the workers. FSource is the open file, and most handlers do
 * nothing without it; FModel holds the pieces and their undo history. A plan goes through UsePlan
 * into the model, whose PiecesChanged signal refreshes views and commands. Writing, measuring and
 * marking chapters each start from a copy of the pieces and come back through a Finished signal,
 * and Busy keeps them from overlapping. FPiecesVersion against FWrittenVersion tells whether the
 * pieces changed meanwhile.
 */
#include "TrackEditor.h"

#include "BatchWriter.h"
#include "ChapterWriter.h"
#include "DroppedFile.h"
#include "ErrorHandler.h"
#include "LevelsWorker.h"
#include "LoudnessWorker.h"
#include "MainPictures.h"
#include "MediaPlayer.h"
#include "OutputPanel.h"
#include "OverviewStrip.h"
#include "PiecesModel.h"
#include "PlanSourcePanel.h"
#include "PlaybackSequence.h"
#include "SampleDecoder.h"
#include "SettingsStore.h"
#include "TimeRuler.h"
#include "WaveformView.h"
#include "chapterlist.h"
#include "chapterplan.h"
#include "cuesheet.h"
#include "cuewriter.h"
#include "gaintext.h"
#include "minlength.h"
#include "mp3cut.h"
#include "names.h"
#include "piecegain.h"
#include "pregap.h"
#include "silencesearch.h"
#include "tracklist.h"
#include "tracklistwriter.h"
#include "uGlobal.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using trimbrook::TMp3Source;

namespace {

// The audio before a sheet's or a list's first track joins the first piece,
// as the cutter's split does by default: nothing is dropped unsaid.
TSplitPlan WithPregapJoined(TSplitPlan Plan)
{
  // The parameter is a copy, so only the plan returned has the pregap joined; callers done with
  // their plan move it in.
  ApplyPregap(Plan, TPregapMode::First);
  return Plan;
}

constexpr const char* WindowName = "Split into Tracks";
constexpr const char* Mp3Filter = "MP3 files (*.mp3)";
constexpr const char* PlanFilter = "Plans (*.cue *.txt *.tracks);;Cue sheets (*.cue);;Track lists (*.txt *.tracks)";
// LoadSettings and SaveSettings both work inside this group. Under another name the layout and the
// values users have stored would no longer be found.
constexpr const char* SettingsGroup = "TrackEditor";
// How long hearing a cut plays on each side of it, in seconds.
constexpr double HearSeconds = 2.0;
// How often the position line follows playback.
constexpr int FollowIntervalMs = 30;
// A status message stays this long.
constexpr int MessageMs = 8000;
// Zooming by keys.
constexpr double ZoomStep = 2.0;
// A plan of more pieces than this is surely a typing error.
constexpr size_t MostPieces = 10000;

QString FromUtf8(const std::string& Text)
{
  return QString::fromStdString(Text);
}

QSettings EditorSettings()
{
  return QSettings(AppSettingsOrganization, AppSettingsApplication);
}

void ShowError(QWidget* Parent, const QString& Text)
{
  // exec waits for the user in an event loop of its own, so timers and signals of the workers are
  // still handled while the box is open.
  QMessageBox Box(QMessageBox::Critical, ErrorCaption(), WithFullStop(Text), QMessageBox::Ok, Parent);
  Box.exec();
}

bool AskYesNo(QWidget* Parent, const QString& Question)
{
  // No is the default button, and Escape or closing the box counts as No too: only an explicit Yes
  // gives true.
  QMessageBox Box(QMessageBox::Question, WindowName, Question, QMessageBox::Yes | QMessageBox::No, Parent);
  Box.setDefaultButton(QMessageBox::No);
  return Box.exec() == QMessageBox::Yes;
}

// What the shortest piece did to a plan, behind what the plan made.
QString JoinedText(size_t Joined)
{
  // Starts with a comma because it is put straight behind the number of pieces: "12 pieces, 2
  // short ones joined to their neighbours". With nothing joined it adds nothing.
  if (Joined == 0)
    return {};
  return Joined == 1 ? QString(", a short one joined to its neighbour")
                     : QString(", %1 short ones joined to their neighbours").arg(Joined);
}

// Connects a signal to a handler that reports its own failure.
template <class Sender, class Signal, class Handler>
void OnSignal(Sender* From, Signal What, QObject* Context, Handler Run)
{
  // Handlers in this window refuse by throwing, and RunHandler is what reports it instead of
  // letting the exception out into Qt's event loop. Run is copied into the connection, so it must
  // not hold references to locals. The signal's arguments are dropped; a signal whose value is
  // needed is connected by hand.
  QObject::connect(From, What, Context, [Run] { RunHandler(Run); });
}

}  // namespace

TTrackEditor::TTrackEditor(TMediaPlayer& Player, QWidget* Parent) : QMainWindow(Parent), FPlayer(Player)
{
  setObjectName("TrackEditor");
  // A window of its own, also when the main window is its parent.
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QString("%1 - %2").arg(WindowName, AppTitle));
  setWindowIcon(SplitIntoTracksIcon());
  setAcceptDrops(true);

  // The model and the workers come before the actions and the views: CreateActions takes the undo
  // stack from FModel, and CreateViews hands FModel, FLevels and FDecoder to the views.
  FModel = new TPiecesModel(this);
  FModel->setObjectName("Pieces");
  FLevels = new TLevelsWorker(this);
  FDecoder = new TSampleDecoder(this);
  FWriter = new TBatchWriter(this);
  FLoudness = new TLoudnessWorker(this);
  FChapterWriter = new TChapterWriter(this);
  FPlayback = new TPlaybackSequence(FPlayer, this);
  FFollow = new QTimer(this);
  FFollow->setInterval(FollowIntervalMs);

  // The order counts. Menus and tool bar are filled with the actions, and ConnectHandlers needs
  // all that was made before it. LoadSettings fills panels whose signals are connected by then,
  // which is why it blocks them. UpdateCommands comes last and disables whatever needs an open
  // file.
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateViews();
  CreateStatusBar();
  ConnectHandlers();
  LoadSettings();
  UpdateCommands();
}

// The threads stop, and a batch being written is taken back, before the
// window's parts go.
TTrackEditor::~TTrackEditor()
{
  // A cell being edited is committed as the window goes: the edit reaches
  // the model, but no longer this window.
  FModel->disconnect(this);
  // cleanChanged is sent by the stack and not by the model, so it needs a disconnect of its own;
  // otherwise UpdateCommands could still run on a window half gone.
  FModel->UndoStack().disconnect(this);
  // Deleting a child takes it off its parent's list, so the window's base class does not delete
  // these five a second time.
  delete FWriter;
  delete FChapterWriter;
  delete FLoudness;
  delete FDecoder;
  delete FLevels;
}

QAction* TTrackEditor::MakeAction(const char* Name, const QString& Text, const QKeySequence& Shortcut,
                                  const QString& Tip)
{
  auto* Action = new QAction(Text, this);
  Action->setObjectName(Name);
  // An action with a key names it in its tool tip in the platform's notation, such as "Write all
  // pieces (Ctrl+Return)"; one without, like Show in Folder, has the bare tip.
  if (!Shortcut.isEmpty()) {
    Action->setShortcut(Shortcut);
    Action->setToolTip(QString("%1 (%2)").arg(Tip, Shortcut.toString(QKeySequence::NativeText)));
  } else {
    Action->setToolTip(Tip);
  }
  addAction(Action);  // its shortcut works wherever the focus is in the window
  return Action;
}

void TTrackEditor::CreateActions()
{
  QStyle* Style = style();
  ActOpen = MakeAction("ActOpen", "&Open MP3 File…", QKeySequence::Open, "Open an MP3 file to split");
  ActOpen->setIcon(OpenFolderIcon());
  ActLoadPlan = MakeAction("ActLoadPlan", "&Load Plan…", QKeySequence(Qt::CTRL | Qt::Key_L),
                           "Load the pieces from a cue sheet or a track list");
  ActSaveTrackList = MakeAction("ActSaveTrackList", "Save Plan as &Track List…", QKeySequence::Save,
                                "Save the pieces as a track list, to the sample");
  ActSaveCueSheet =
      MakeAction("ActSaveCueSheet", "Save Plan as &Cue Sheet…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                 "Save the pieces as a cue sheet (starts to 1/75 s)");
  ActWrite = MakeAction("ActWrite", "&Write Pieces", QKeySequence(Qt::CTRL | Qt::Key_Return), "Write all pieces");
  ActWrite->setIcon(Style->standardIcon(QStyle::SP_DialogSaveButton));
  ActWriteChapters =
      MakeAction("ActWriteChapters", "Write &Chapters…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
                 "Instead of cutting, write a copy of the source with the pieces as its chapters");
  ActShowInFolder = MakeAction("ActShowInFolder", "Show in &Folder", {}, "Open the folder the pieces were written to");
  ActClose = MakeAction("ActClose", "&Close", QKeySequence(Qt::CTRL | Qt::Key_W), "Back to the main window");

  // The stack itself enables these two actions and adds the name of the next step to their text,
  // so UpdateCommands leaves them alone. They are not made by MakeAction, hence the names, keys
  // and addAction calls of their own.
  ActUndo = FModel->UndoStack().createUndoAction(this, "&Undo");
  ActUndo->setObjectName("ActUndo");
  ActUndo->setShortcut(QKeySequence::Undo);
  ActUndo->setIcon(Style->standardIcon(QStyle::SP_ArrowBack));
  ActRedo = FModel->UndoStack().createRedoAction(this, "&Redo");
  ActRedo->setObjectName("ActRedo");
  // Both usual keys, whatever the desktop's own is.
  ActRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  ActRedo->setIcon(Style->standardIcon(QStyle::SP_ArrowForward));
  addAction(ActUndo);
  addAction(ActRedo);

  ActAddBoundary = MakeAction("ActAddBoundary", "&Add Boundary at Position", QKeySequence(Qt::Key_M),
                              "Split the piece at the position line");
  ActRemoveBoundary = MakeAction("ActRemoveBoundary", "&Remove Boundary", QKeySequence(Qt::Key_Backspace),
                                 "Join the two pieces at the selected boundary");
  ActMerge = MakeAction("ActMerge", "&Merge Pieces", QKeySequence(Qt::CTRL | Qt::Key_J),
                        "Join the selected pieces, or the selected one with the next");
  ActDelete = MakeAction("ActDelete", "&Delete Pieces", QKeySequence::Delete,
                         "Leave the selected pieces out: their stretch is not written");
  ActPreviousBoundary = MakeAction("ActPreviousBoundary", "Select &Previous Boundary",
                                   QKeySequence(Qt::Key_BracketLeft), "Select the boundary before");
  ActNextBoundary = MakeAction("ActNextBoundary", "Select &Next Boundary", QKeySequence(Qt::Key_BracketRight),
                               "Select the next boundary");
  // One row for each timed move. The sign of Seconds is the direction, negative towards the start
  // of the file, and Text serves the menu and, in lower case, the tool tip: "Move the selected
  // boundary earlier by 10 ms".
  struct TNudge {
    const char* Name;
    const char* Text;
    QKeySequence Keys;
    double Seconds;
  };
  const TNudge Nudges[] = {
      {"ActNudgeBack10ms", "Earlier by 10 ms", QKeySequence(Qt::ALT | Qt::Key_Left), -0.010},
      {"ActNudgeOn10ms", "Later by 10 ms", QKeySequence(Qt::ALT | Qt::Key_Right), 0.010},
      {"ActNudgeBack100ms", "Earlier by 100 ms", QKeySequence(Qt::CTRL | Qt::Key_Left), -0.100},
      {"ActNudgeOn100ms", "Later by 100 ms", QKeySequence(Qt::CTRL | Qt::Key_Right), 0.100},
      {"ActNudgeBack1s", "Earlier by 1 s", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), -1.0},
      {"ActNudgeOn1s", "Later by 1 s", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), 1.0},
  };
  for (const TNudge& Nudge : Nudges) {
    QAction* Action = MakeAction(Nudge.Name, Nudge.Text, Nudge.Keys,
                                 QString("Move the selected boundary %1").arg(QString(Nudge.Text).toLower()));
    // Seconds is captured by value, since Nudges is gone when this method returns.
    OnSignal(Action, &QAction::triggered, this, [this, Seconds = Nudge.Seconds] { NudgeClick(Seconds); });
    FNudges.push_back(Action);
  }
  QAction* ToPrevious =
      MakeAction("ActNudgePreviousSilence", "To the Previous Silence", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
                 "Move the selected boundary to the middle of the silence before it");
  QAction* ToNext =
      MakeAction("ActNudgeNextSilence", "To the Next Silence", QKeySequence(Qt::CTRL | Qt::Key_BracketRight),
                 "Move the selected boundary to the middle of the silence after it");
  OnSignal(ToPrevious, &QAction::triggered, this, [this] { NudgeToSilenceClick(-1); });
  OnSignal(ToNext, &QAction::triggered, this, [this] { NudgeToSilenceClick(1); });
  // The two moves to a silence join the timed ones in FNudges, so that the menu lists them and
  // UpdateCommands enables them together.
  FNudges.push_back(ToPrevious);
  FNudges.push_back(ToNext);
  ActSnap = MakeAction("ActSnap", "&Snap to Silences", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
                       "Move every boundary to the middle of the nearest silence within the plan's reach");

  ActLouder = MakeAction("ActLouder", "&Louder by 1.5 dB", QKeySequence(Qt::ALT | Qt::Key_Up),
                         "Raise the gain of the selected pieces by a step");
  ActSofter = MakeAction("ActSofter", "S&ofter by 1.5 dB", QKeySequence(Qt::ALT | Qt::Key_Down),
                         "Lower the gain of the selected pieces by a step");
  ActNormalize = MakeAction("ActNormalize", "Normal&ize Loudness", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
                            "Measure the pieces and set their gains to the output's loudness");

  ActZoomIn = MakeAction("ActZoomIn", "Zoom &In", QKeySequence(Qt::Key_Plus), "Show less of the file, finer");
  // Replaces the single key given to MakeAction: plus, the equal sign (the same key without Shift
  // on many keyboards) and the desktop's own zoom key all zoom in.
  ActZoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn});
  ActZoomIn->setText("Zoom &In");
  ActZoomOut = MakeAction("ActZoomOut", "Zoom &Out", QKeySequence(Qt::Key_Minus), "Show more of the file");
  ActZoomOut->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
  ActZoomToSelection = MakeAction("ActZoomToSelection", "Zoom to &Selection", QKeySequence(Qt::Key_Z),
                                  "Show the selected pieces, or the stretch around the selected boundary");
  ActZoomAll = MakeAction("ActZoomAll", "&Whole File", QKeySequence(Qt::SHIFT | Qt::Key_Z), "Show the whole file");

  ActPlayPause =
      MakeAction("ActPlayPause", "&Play / Pause", QKeySequence(Qt::Key_Space), "Play from the position, or pause");
  ActPlayPause->setIcon(PlayGlyph());
  ActPlayPiece = MakeAction("ActPlayPiece", "Play &Piece", QKeySequence(Qt::Key_P), "Play the selected piece");
  ActHearCut = MakeAction("ActHearCut", "&Hear the Cut", QKeySequence(Qt::Key_H),
                          "Play the 2 s before the selected boundary, then the 2 s after it");
  ActGoToStart = MakeAction("ActGoToStart", "Go to &Start", QKeySequence(Qt::Key_Home), "Position at the start");
  ActGoToEnd = MakeAction("ActGoToEnd", "Go to &End", QKeySequence(Qt::Key_End), "Position at the end");
}

void TTrackEditor::CreateMenus()
{
  QMenu* File = menuBar()->addMenu("&File");
  for (QAction* Action : {ActOpen, ActLoadPlan, ActSaveTrackList, ActSaveCueSheet})
    File->addAction(Action);
  File->addSeparator();
  File->addAction(ActWrite);
  File->addAction(ActWriteChapters);
  File->addAction(ActShowInFolder);
  File->addSeparator();
  File->addAction(ActClose);

  QMenu* Edit = menuBar()->addMenu("&Edit");
  Edit->addAction(ActUndo);
  Edit->addAction(ActRedo);
  Edit->addSeparator();
  for (QAction* Action : {ActAddBoundary, ActRemoveBoundary, ActMerge, ActDelete})
    Edit->addAction(Action);
  Edit->addSeparator();
  Edit->addAction(ActPreviousBoundary);
  Edit->addAction(ActNextBoundary);
  // Filled from FNudges, so CreateActions must have run before; a move added to that list appears
  // here by itself.
  QMenu* Nudge = Edit->addMenu("Move &Boundary");
  for (QAction* Action : FNudges)
    Nudge->addAction(Action);
  Edit->addAction(ActSnap);
  Edit->addSeparator();
  for (QAction* Action : {ActLouder, ActSofter, ActNormalize})
    Edit->addAction(Action);

  QMenu* View = menuBar()->addMenu("&View");
  for (QAction* Action : {ActZoomIn, ActZoomOut, ActZoomToSelection, ActZoomAll})
    View->addAction(Action);

  QMenu* Play = menuBar()->addMenu("&Play");
  for (QAction* Action : {ActPlayPause, ActPlayPiece, ActHearCut})
    Play->addAction(Action);
  Play->addSeparator();
  Play->addAction(ActGoToStart);
  Play->addAction(ActGoToEnd);
}

void TTrackEditor::CreateToolBar()
{
  // Short words on the buttons; the menus say it in full.
  const std::pair<QAction*, const char*> Words[] = {
      {ActPlayPiece, "Piece"}, {ActHearCut, "Hear Cut"},    {ActAddBoundary, "Add"}, {ActRemoveBoundary, "Remove"},
      {ActMerge, "Merge"},     {ActDelete, "Delete"},       {ActSnap, "Snap"},       {ActZoomIn, "+"},
      {ActZoomOut, "−"},       {ActZoomToSelection, "Fit"}, {ActZoomAll, "All"},     {ActWrite, "Write"}};
  for (const auto& [Action, Word] : Words)
    Action->setIconText(Word);
  QToolBar* Tools = addToolBar("Tools");
  // saveState and restoreState know a tool bar by its object name; without one, or under a new
  // one, its stored place would not be restored.
  Tools->setObjectName("EditorToolBar");
  Tools->setMovable(false);
  for (QAction* Action : {ActOpen, ActPlayPause, ActPlayPiece, ActHearCut})
    Tools->addAction(Action);
  Tools->addSeparator();
  for (QAction* Action : {ActAddBoundary, ActRemoveBoundary, ActMerge, ActDelete, ActSnap})
    Tools->addAction(Action);
  Tools->addSeparator();
  for (QAction* Action : {ActUndo, ActRedo})
    Tools->addAction(Action);
  Tools->addSeparator();
  for (QAction* Action : {ActZoomIn, ActZoomOut, ActZoomToSelection, ActZoomAll})
    Tools->addAction(Action);
  Tools->addSeparator();
  Tools->addAction(ActWrite);
}

void TTrackEditor::CreateViews()
{
  auto* Top = new QWidget(this);
  auto* TopLayout = new QVBoxLayout(Top);
  TopLayout->setContentsMargins(4, 4, 4, 0);
  TopLayout->setSpacing(2);
  FOverview = new TOverviewStrip(Top);
  FOverview->setObjectName("Overview");
  FOverview->SetSources(FLevels, FModel);
  FRuler = new TTimeRuler(Top);
  FRuler->setObjectName("Ruler");
  FView = new TWaveformView(Top);
  FView->setObjectName("Detail");
  FView->SetSources(FLevels, FModel, FDecoder);
  TopLayout->addWidget(FOverview);
  TopLayout->addWidget(FRuler);
  // The stretch factor gives the detail view the height that the overview and the ruler leave
  // over.
  TopLayout->addWidget(FView, 1);

  FTable = new QTableView(this);
  FTable->setObjectName("PiecesTable");
  FTable->setModel(FModel);
  FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A selection is one unbroken run of rows, so SelectedRows can describe it by its first and last
  // row, and merging, deleting and changing the gain can work on a range.
  FTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
  FTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  FTable->setSortingEnabled(false);  // the pieces keep the file's order
  FTable->verticalHeader()->hide();
  FTable->setWordWrap(false);
  // Widths from the font, not from the contents: measuring thousands of
  // rows after each edit would hold the window up.
  QHeaderView* Header = FTable->horizontalHeader();
  const int TimeWidth = FTable->fontMetrics().horizontalAdvance("00:00:00.000") + 16;
  Header->resizeSection(TPiecesModel::NumberColumn, FTable->fontMetrics().horizontalAdvance("0000") + 16);
  for (int Column : {TPiecesModel::StartColumn, TPiecesModel::EndColumn, TPiecesModel::LengthColumn})
    Header->resizeSection(Column, TimeWidth);
  Header->resizeSection(TPiecesModel::TitleColumn, 150);
  Header->resizeSection(TPiecesModel::ArtistColumn, 90);
  Header->resizeSection(TPiecesModel::GainColumn, FTable->fontMetrics().horizontalAdvance("+00.0 dB") + 16);
  Header->setStretchLastSection(true);
  FTable->setToolTip(
      "The pieces: type a start or end to the millisecond, a title, an artist or a gain in dB (F2 or any key edits)");

  FPanels = new QTabWidget(this);
  FPanels->setObjectName("Panels");
  FPlanPanel = new TPlanSourcePanel(FPanels);
  FPlanPanel->setObjectName("PlanPanel");
  FOutputPanel = new TOutputPanel(FPanels);
  FOutputPanel->setObjectName("OutputPanel");
  FPanels->addTab(FPlanPanel, "Pla&n");
  FPanels->addTab(FOutputPanel, "O&utput");

  FHorizontalSplit = new QSplitter(Qt::Horizontal, this);
  FHorizontalSplit->setObjectName("HorizontalSplit");
  FHorizontalSplit->addWidget(FTable);
  FHorizontalSplit->addWidget(FPanels);
  // The factors share out the change when the window is resized, two parts to the table and one to
  // the panels; the widths of a first start are set in LoadSettings.
  FHorizontalSplit->setStretchFactor(0, 2);
  FHorizontalSplit->setStretchFactor(1, 1);

  FVerticalSplit = new QSplitter(Qt::Vertical, this);
  FVerticalSplit->setObjectName("VerticalSplit");
  FVerticalSplit->addWidget(Top);
  FVerticalSplit->addWidget(FHorizontalSplit);
  FVerticalSplit->setStretchFactor(0, 3);
  FVerticalSplit->setStretchFactor(1, 2);
  setCentralWidget(FVerticalSplit);
}

void TTrackEditor::CreateStatusBar()
{
  FPositionText = new QLabel(this);
  FPositionText->setObjectName("PositionText");
  statusBar()->addWidget(FPositionText, 1);
  FProgress = new QProgressBar(this);
  FProgress->setObjectName("WriteProgress");
  FProgress->setMaximumWidth(240);
  FProgress->hide();
  FCancel = new QPushButton("Cancel", this);
  FCancel->setObjectName("Cancel");
  FCancel->setToolTip("Stop writing or measuring; nothing of it is left (Esc)");
  // The key works only while the button is shown, since Qt does not fire the shortcut of a hidden
  // widget. HideBusy therefore gives Escape back to the window.
  FCancel->setShortcut(QKeySequence(Qt::Key_Escape));
  FCancel->hide();
  FShowInFolder = new QPushButton("Show in Folder", this);
  FShowInFolder->setObjectName("ShowInFolder");
  FShowInFolder->setToolTip("Open the folder the pieces were written to");
  FShowInFolder->hide();
  statusBar()->addPermanentWidget(FProgress);
  statusBar()->addPermanentWidget(FCancel);
  statusBar()->addPermanentWidget(FShowInFolder);
}

void TTrackEditor::ConnectHandlers()
{
  OnSignal(ActOpen, &QAction::triggered, this, [this] { OpenClick(); });
  OnSignal(ActLoadPlan, &QAction::triggered, this, [this] { LoadPlanClick(); });
  OnSignal(ActSaveCueSheet, &QAction::triggered, this, [this] { SavePlanAsCueSheetClick(); });
  OnSignal(ActSaveTrackList, &QAction::triggered, this, [this] { SavePlanAsTrackListClick(); });
  OnSignal(ActWrite, &QAction::triggered, this, [this] { WritePiecesClick(); });
  OnSignal(ActWriteChapters, &QAction::triggered, this, [this] { WriteChaptersClick(); });
  OnSignal(ActShowInFolder, &QAction::triggered, this, [this] { ShowInFolderClick(); });
  OnSignal(ActClose, &QAction::triggered, this, [this] { close(); });
  OnSignal(ActAddBoundary, &QAction::triggered, this, [this] { AddBoundaryAtPositionClick(); });
  OnSignal(ActRemoveBoundary, &QAction::triggered, this, [this] { RemoveBoundaryClick(); });
  OnSignal(ActMerge, &QAction::triggered, this, [this] { MergePiecesClick(); });
  OnSignal(ActDelete, &QAction::triggered, this, [this] { DeletePiecesClick(); });
  OnSignal(ActSnap, &QAction::triggered, this, [this] { SnapToSilencesClick(); });
  OnSignal(ActLouder, &QAction::triggered, this, [this] { ChangeGainClick(1); });
  OnSignal(ActSofter, &QAction::triggered, this, [this] { ChangeGainClick(-1); });
  OnSignal(ActNormalize, &QAction::triggered, this, [this] { NormalizeClick(); });
  OnSignal(ActPreviousBoundary, &QAction::triggered, this, [this] { SelectBoundaryClick(-1); });
  OnSignal(ActNextBoundary, &QAction::triggered, this, [this] { SelectBoundaryClick(1); });
  OnSignal(ActZoomIn, &QAction::triggered, this, [this] { ZoomInClick(); });
  OnSignal(ActZoomOut, &QAction::triggered, this, [this] { ZoomOutClick(); });
  OnSignal(ActZoomToSelection, &QAction::triggered, this, [this] { ZoomToSelectionClick(); });
  OnSignal(ActZoomAll, &QAction::triggered, this, [this] { ZoomAllClick(); });
  OnSignal(ActPlayPause, &QAction::triggered, this, [this] { PlayPauseClick(); });
  OnSignal(ActPlayPiece, &QAction::triggered, this, [this] { PlayPieceClick(); });
  OnSignal(ActHearCut, &QAction::triggered, this, [this] { HearTheCutClick(); });
  OnSignal(ActGoToStart, &QAction::triggered, this, [this] { GoToClick(0); });
  // The source is asked when the action is triggered and not now: no file is open yet while the
  // handlers are connected.
  OnSignal(ActGoToEnd, &QAction::triggered, this, [this] { GoToClick(FSource ? FSource->SampleCount() : 0); });
  OnSignal(FCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  OnSignal(FShowInFolder, &QPushButton::clicked, this, [this] { ShowInFolderClick(); });

  connect(FView, &TWaveformView::SpanChanged, this, [this] { ShowSpan(); });
  // The outer lambda takes the signal's value and the inner one carries it into RunHandler, as
  // OnSignal passes no arguments on. The other signals with values below are connected the same
  // way.
  connect(FView, &TWaveformView::PositionPicked, this,
          [this](int64_t Sample) { RunHandler([this, Sample] { ViewPositionPicked(Sample); }); });
  connect(FView, &TWaveformView::BoundarySelected, this,
          [this](size_t Boundary) { RunHandler([this, Boundary] { BoundarySelected(Boundary); }); });
  connect(FOverview, &TOverviewStrip::ViewMoved, this,
          [this](double From) { FView->ShowSpan(From, FView->SamplesPerPixel()); });
  // Each step is an eighth of the detail view's width: on a view 800 pixels wide, three steps ask
  // for 300.
  connect(FOverview, &TOverviewStrip::Scrolled, this,
          [this](int Steps) { FView->ScrollBy(Steps * FView->width() / 8.0); });
  connect(FDecoder, &TSampleDecoder::Decoded, FView, &TWaveformView::SamplesDecoded);
  connect(FLevels, &TLevelsWorker::SketchReady, this, [this] { LevelsGrown(); });
  connect(FLevels, &TLevelsWorker::LevelsGrown, this, [this] { LevelsGrown(); });
  connect(FModel, &TPiecesModel::PiecesChanged, this, [this] { PiecesChanged(); });
  connect(FModel, &TPiecesModel::EditRefused, this, [this](const QString& Why) { ShowStatus(Why); });
  // A model reset empties the table's selection without a selectionChanged signal, so the handler
  // has to be called for it separately.
  connect(FModel, &QAbstractItemModel::modelReset, this, [this] { TableSelectionChanged(); });
  connect(FTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { TableSelectionChanged(); });
  connect(&FModel->UndoStack(), &QUndoStack::cleanChanged, this, [this] { UpdateCommands(); });

  connect(FPlanPanel, &TPlanSourcePanel::RuleChanged, this, [this] { PlanRuleChanged(); });
  // The silences do not depend on the page shown, but whether the cuts are previewed does, so they
  // are shown anew.
  connect(FPlanPanel, &TPlanSourcePanel::SourceChanged, this, [this] { ShowSilences(); });
  OnSignal(FPlanPanel, &TPlanSourcePanel::PlanAtSilencesAsked, this, [this] { PlanAtSilencesAsked(); });
  // Length is captured by reference, which holds only because RunHandler calls the inner lambda
  // before it returns; OpenFile relies on the same for its result.
  connect(FPlanPanel, &TPlanSourcePanel::PlanEveryAsked, this,
          [this](const QString& Length) { RunHandler([this, &Length] { PlanEveryAsked(Length); }); });
  connect(FPlanPanel, &TPlanSourcePanel::PlanCountAsked, this,
          [this](int Count) { RunHandler([this, Count] { PlanCountAsked(Count); }); });
  connect(FPlanPanel, &TPlanSourcePanel::PlanFromListAsked, this,
          [this](const QString& List) { RunHandler([this, &List] { PlanFromListAsked(List); }); });
  OnSignal(FPlanPanel, &TPlanSourcePanel::PlanAtChaptersAsked, this, [this] { PlanAtChaptersAsked(); });
  OnSignal(FPlanPanel, &TPlanSourcePanel::SnapAsked, this, [this] { SnapToSilencesClick(); });

  connect(FOutputPanel, &TOutputPanel::NamingChanged, this, [this] { NamingChanged(); });
  connect(FOutputPanel, &TOutputPanel::FolderChanged, this, [this] { SaveSettings(); });
  connect(FOutputPanel, &TOutputPanel::CopySourceTagsChanged, this, [this] { SaveSettings(); });
  connect(FOutputPanel, &TOutputPanel::GainSettingsChanged, this, [this] { SaveSettings(); });
  OnSignal(FOutputPanel, &TOutputPanel::WriteAsked, this, [this] { WritePiecesClick(); });
  OnSignal(FOutputPanel, &TOutputPanel::WriteChaptersAsked, this, [this] { WriteChaptersClick(); });
  OnSignal(FOutputPanel, &TOutputPanel::NormalizeAsked, this, [this] { NormalizeClick(); });
  connect(FWriter, &TBatchWriter::Progress, this, &TTrackEditor::WritingProgressed);
  connect(FWriter, &TBatchWriter::Naming, this, [this] { WritingNamed(); });
  connect(FWriter, &TBatchWriter::Finished, this,
          [this](const TWriteOutcome& Outcome) { RunHandler([this, &Outcome] { WritingFinished(Outcome); }); });
  connect(FLoudness, &TLoudnessWorker::Progress, this, &TTrackEditor::MeasuringProgressed);
  connect(FLoudness, &TLoudnessWorker::Finished, this, [this](const TMeasurement& Measurement) {
    RunHandler([this, &Measurement] { MeasuringFinished(Measurement); });
  });
  connect(FChapterWriter, &TChapterWriter::Finished, this,
          [this](const QString& Error) { RunHandler([this, &Error] { ChaptersWritten(Error); }); });
  OnSignal(FFollow, &QTimer::timeout, this, [this] { FollowPlayback(); });
  OnSignal(FPlayback, &TPlaybackSequence::Ended, this, [this] { PlaybackEnded(); });
}

// ---------------------------------------------------------------------------
// Settings

// The panels show what was stored without storing it again.
void TTrackEditor::LoadSettings()
{
  // The setters below could set off the panels' change signals, whose handlers call SaveSettings:
  // half the values would be stored as they stood before loading, over those still to be read. The
  // blockers last until the method returns.
  const QSignalBlocker QuietPlan(FPlanPanel);
  const QSignalBlocker QuietOutput(FOutputPanel);
  QSettings Settings = EditorSettings();
  Settings.beginGroup(SettingsGroup);
  if (const QByteArray Geometry = Settings.value("Geometry").toByteArray(); !Geometry.isEmpty())
    restoreGeometry(Geometry);
  else
    resize(1100, 720);
  restoreState(Settings.value("State").toByteArray());
  FVerticalSplit->restoreState(Settings.value("VerticalSplit").toByteArray());
  // The table's columns want two thirds of the width, whatever the
  // panels' rows would take.
  if (!FHorizontalSplit->restoreState(Settings.value("HorizontalSplit").toByteArray()))
    FHorizontalSplit->setSizes({2 * width() / 3, width() / 3});
  QString Folder = Settings.value("OutputDir").toString();
  if (Folder.isEmpty()) {
    // The main window's output folder until the editor has one of its own.
    try {
      // No stored folder and a store that cannot be read end alike, at DefaultOutputDir.
      Folder = SettingsStore::ReadOutputDir().value_or(DefaultOutputDir);
    } catch (const ESettingsError&) {
      Folder = DefaultOutputDir;
    }
  }
  FOutputPanel->SetFolder(Folder);
  FOutputPanel->SetNameTemplate(Settings.value("NameTemplate", DefaultNameTemplate).toString());
  FOutputPanel->SetCopySourceTags(Settings.value("CopySourceTags", false).toBool());
  // The second argument of each value() call is what a first start shows: silences of 2 s at -50
  // dBFS, no shortest piece, and snapping within 5 s.
  FPlanPanel->SetSilenceRule(Settings.value("SilenceThreshold", -50.0).toDouble(),
                             Settings.value("MinSilence", 2.0).toDouble());
  FPlanPanel->SetLongestPieces(Settings.value("LongestOnly", false).toBool(),
                               Settings.value("LongestPieces", 4).toInt());
  FPlanPanel->SetMinPieceSeconds(Settings.value("MinPieceLength", 0.0).toDouble());
  FPlanPanel->SetSnapWindowSeconds(Settings.value("SnapWindow", 5.0).toDouble());
  FOutputPanel->SetFades(Settings.value("FadeIn", 0.0).toDouble(), Settings.value("FadeOut", 0.0).toDouble());
  FOutputPanel->SetNormalizing(Settings.value("TargetLoudness", -18.0).toDouble(),
                               Settings.value("NormalizeAlbum", false).toBool());
}

void TTrackEditor::SaveSettings()
{
  QSettings Settings = EditorSettings();
  Settings.beginGroup(SettingsGroup);
  // This method also runs on changes in the panels. The layout is stored only while the window is
  // shown, so that a window not laid out yet does not overwrite the stored one.
  if (isVisible()) {
    Settings.setValue("Geometry", saveGeometry());
    Settings.setValue("State", saveState());
    Settings.setValue("VerticalSplit", FVerticalSplit->saveState());
    Settings.setValue("HorizontalSplit", FHorizontalSplit->saveState());
  }
  Settings.setValue("OutputDir", FOutputPanel->Folder());
  Settings.setValue("NameTemplate", QString::fromStdString(FOutputPanel->NameTemplate()));
  Settings.setValue("CopySourceTags", FOutputPanel->CopySourceTags());
  Settings.setValue("SilenceThreshold", FPlanPanel->ThresholdDbfs());
  Settings.setValue("MinSilence", FPlanPanel->MinSilenceSeconds());
  Settings.setValue("LongestOnly", FPlanPanel->LongestPieces() > 0);
  // LongestPieces() is 0 while the choice is off. The stored number is then left alone, so that
  // LoadSettings can give the panel the last one used instead of 0.
  if (FPlanPanel->LongestPieces() > 0)
    Settings.setValue("LongestPieces", FPlanPanel->LongestPieces());
  Settings.setValue("MinPieceLength", FPlanPanel->MinPieceSeconds());
  Settings.setValue("SnapWindow", FPlanPanel->SnapWindowSeconds());
  Settings.setValue("FadeIn", FOutputPanel->FadeInSeconds());
  Settings.setValue("FadeOut", FOutputPanel->FadeOutSeconds());
  Settings.setValue("TargetLoudness", FOutputPanel->TargetLufs());
  Settings.setValue("NormalizeAlbum", FOutputPanel->NormalizeAsAlbum());
}

// Closing hides the window; the pieces stay marked for the next time.
void TTrackEditor::closeEvent(QCloseEvent* Event)
{
  // The only job that closing asks about. After a No the event is ignored, the window stays open
  // and the writing goes on.
  if (FWriter->Busy()) {
    if (!AskYesNo(this, "The pieces are being written. Stop writing and leave nothing?")) {
      Event->ignore();
      return;
    }
    FWriter->Cancel();
  }
  // This is called by Qt, where an exception must not get out; with RunHandler around it, a player
  // that fails to pause does not keep the steps below from running.
  RunHandler([this] { FPlayback->Pause(); });
  FFollow->stop();
  // Cancelled without a question: measuring changes the gains only once it has finished, so
  // nothing of the user's is lost.
  if (FLoudness->Busy())
    FLoudness->Cancel();
  // Has to come while the window is still visible, or SaveSettings would leave the layout out; Qt
  // hides the window only after this handler returns.
  SaveSettings();
  Event->accept();
}

// ---------------------------------------------------------------------------
// Files

void TTrackEditor::ShowFile(const QString& Path)
{
  // The same path again keeps the pieces marked on it. If another file is refused or fails to
  // open, the window still comes up, with the previous one.
  if (Path != FFileName)
    OpenFile(Path);
  show();
  raise();
  activateWindow();
}

bool TTrackEditor::LeavePiecesOf(const QString& NextFile)
{
  // True means the pieces may go. A clean history means that there is nothing in it that was not
  // saved or written, so nothing is asked; otherwise the user decides.
  if (!FSource || FModel->UndoStack().isClean())
    return true;
  return AskYesNo(this, QString("Leave the %1 pieces marked on \"%2\" for \"%3\"? They have not been written or saved.")
                            .arg(FModel->rowCount())
                            .arg(QFileInfo(FFileName).fileName(), QFileInfo(NextFile).fileName()));
}

bool TTrackEditor::OpenFile(const QString& Path)
{
  bool Opened = false;
  // A refusal is thrown inside the handler and reported there. Opened turns true only at the very
  // end, so a refusal, a No from the user and a failure on the way all return false.
  RunHandler([this, &Path, &Opened] {
    if (FWriter->Busy() || FChapterWriter->Busy())
      throw std::runtime_error("The pieces are being written; open another file once they are");
    if (!LeavePiecesOf(Path))
      return;
    // Analyse first: a file that fails leaves the editor on the previous one.
    auto Source = std::make_unique<TMp3Source>(EngineFileName(Path));
    // From here on the previous file is given up. Playback and measuring stop before FSource is
    // replaced, because their positions and pieces belong to that file.
    FPlayback->Pause();
    FFollow->stop();
    if (FLoudness->Busy()) {
      FLoudness->Stop();  // its pieces are the previous file's
      HideBusy();
    }
    // Replaced before the model, the views and the workers are set up, as all of them get their
    // rate, length and name from it. The model's earlier clock pointed to the old source, so
    // SetSource below has to follow without any use of the model in between.
    FSource = std::move(Source);
    FFileName = Path;
    setWindowTitle(QString("%1 - %2 - %3").arg(QFileInfo(Path).fileName(), WindowName, AppTitle));
    // These are sample positions in the previous file; ShowSilences finds new ones as the levels
    // of this file come in.
    FSilences.clear();
    FModel->SetSource(Clock(), SourceBaseName(FSource->FileName()));
    FModel->SetNaming(FOutputPanel->NameTemplate(), FOutputPanel->Album());
    FView->SetSampleCount(FSource->SampleCount(), FSource->SampleRate());
    FOverview->SetSampleCount(FSource->SampleCount());
    FDecoder->Open(FSource->FileName());
    FLevels->Start(FSource->FileName(), FSource->SampleRate());
    // Comes before the URL, so that loading the file does not set it playing.
    FPlayer.SetAutoStart(false);
    FPlayer.SetURL(FileNameFromEngine(FSource->FileName()));
    ReadChapters();
    SetPosition(0);
    FShowInFolder->hide();
    Opened = true;
  });
  // Outside the handler, so that the commands match the state after a refusal or a failure too.
  UpdateCommands();
  return Opened;
}

// What the file's tag says of its chapters, for the plan at them.
void TTrackEditor::ReadChapters()
{
  // Both start empty for the file now open, which leaves three outcomes: a plan, no plan but a
  // problem in words, or neither, when the file has no chapters. PlanAtChaptersAsked tells them
  // apart by these two members.
  FChapterPlan.reset();
  FChapterProblem.clear();
  int Count = 0;
  QStringList Notes;
  try {
    const TChapterList List = ReadChapterList(FSource->FileName());
    // Set before the plan is tried: if PlanFromChapters throws, the panel still shows how many
    // chapters were found, next to the problem.
    Count = static_cast<int>(List.Chapters.size());
    for (const std::string& Note : List.Notes)
      Notes << FromUtf8(Note);
    if (Count > 0) {
      std::vector<std::string> Settled;
      FChapterPlan = PlanFromChapters(List, FSource->FileName(), Clock(), Settled);
      for (const std::string& Note : Settled)
        Notes << FromUtf8(Note);
    }
  } catch (const std::exception& Error) {
    FChapterProblem = FromUtf8(Error.what());
    // The plan's words are the cutter's: here nothing was to be written.
    if (const QString Tail = "; nothing was written"; FChapterProblem.endsWith(Tail))
      FChapterProblem.chop(Tail.size());
  }
  FPlanPanel->ShowChapters(Count, Notes, FChapterProblem);
}

// After the source was marked in its place: the same audio under a new
// tag, in a file of its own. The pieces, their history and the levels stay.
void TTrackEditor::ReopenSource()
{
  // Made first, so that a file that cannot be read throws while the old source is still in place.
  auto Source = std::make_unique<TMp3Source>(FSource->FileName());
  FPlayback->Pause();
  FFollow->stop();
  ActPlayPause->setIcon(PlayGlyph());
  FSource = std::move(Source);
  // SetClock and not SetSource as in OpenFile: the sample positions still hold, and only the clock
  // that points to the source just destroyed has to be replaced.
  FModel->SetClock(Clock());
  FDecoder->Open(FSource->FileName());
  FPlayer.SetURL(FileNameFromEngine(FSource->FileName()));
  ReadChapters();
}

void TTrackEditor::OpenClick()
{
  const QString Folder = FFileName.isEmpty() ? QString() : QFileInfo(FFileName).absolutePath();
  const QString Path = QFileDialog::getOpenFileName(this, "Open MP3 File", Folder, Mp3Filter);
  if (!Path.isEmpty())
    OpenFile(Path);
}

void TTrackEditor::dragEnterEvent(QDragEnterEvent* Event)
{
  dragMoveEvent(Event);
}

void TTrackEditor::dragMoveEvent(QDragMoveEvent* Event)
{
  AnswerMp3Drag(Event);
}

void TTrackEditor::dropEvent(QDropEvent* Event)
{
  TakeMp3Drop(Event, this, [this](const QString& Path) { OpenFile(Path); });
}

TSourceClock TTrackEditor::Clock() const
{
  if (!FSource)
    return {};
  const TMp3Source* Source = FSource.get();
  // The function in the clock holds a plain pointer to the source, so a clock must not be used
  // once FSource is replaced. OpenFile and ReopenSource give the model a new one for that reason,
  // and the plan handlers ask for a fresh one each time.
  return {Source->SampleRate(), Source->SampleCount(), [Source](double Seconds) { return Source->SampleAt(Seconds); }};
}

double TTrackEditor::Seconds(int64_t Sample) const
{
  // At 44100 Hz sample 66150 is at 1.5 s. It serves lengths as well as positions, and gives 0
  // while no file is open.
  return FSource ? static_cast<double>(Sample) / FSource->SampleRate() : 0;
}

// ---------------------------------------------------------------------------
// Plans

void TTrackEditor::UsePlan(const TSplitPlan& Plan, const QString& What, const QString& Said)
{
  // Checked before the model is touched, so a plan refused leaves the pieces as they were. What
  // names the step in the history and also begins the status message: "Plan at Silences: 12
  // pieces, a short one joined to its neighbour".
  if (Plan.Pieces.size() > MostPieces)
    throw std::runtime_error(QString("That makes %1 pieces; at most %2 are written at once")
                                 .arg(Plan.Pieces.size())
                                 .arg(MostPieces)
                                 .toStdString());
  FModel->ReplacePieces(MarkedPieces(Plan.Pieces), What);
  ShowStatus(QString("%1: %2 pieces%3").arg(What).arg(Plan.Pieces.size()).arg(Said));
}

// The panel's shortest piece, as the cutter's --min-length: how many
// pieces joined a neighbour.
size_t TTrackEditor::JoinShortPieces(TSplitPlan& Plan) const
{
  const double Seconds = FPlanPanel->MinPieceSeconds();
  if (Seconds <= 0 || !FSource)
    return 0;
  // The leading :: calls the cutter's function and not this method, whose name hides it. The plan
  // is changed in place, and only the number of joined pieces is wanted of the result. The panel's
  // seconds become samples on the source's own clock.
  return ::JoinShortPieces(Plan, FSource->SampleAt(Seconds), FSource->SampleRate()).size();
}

// At the silences under the panel's rule, all of them or the longest, the
// short pieces joined.
TSplitPlan TTrackEditor::SilencePlan(size_t& Joined) const
{
  const TSourceClock Source = Clock();
  std::vector<TSilence> Chosen;
  // A number of pieces needs one cut less: 4 pieces are made by the 3 longest silences.
  if (const int Pieces = FPlanPanel->LongestPieces(); Pieces > 0)
    Chosen = LongestSilences(FSilences, static_cast<size_t>(Pieces - 1), Source);
  // The setting is asked again instead of testing whether Chosen is empty: for 1 piece Chosen is
  // rightly empty, and falling back to FSilences would then cut at every silence.
  TSplitPlan Plan = PlanAtSilences(FPlanPanel->LongestPieces() > 0 ? Chosen : FSilences,
                                   TSilenceCut{FPlanPanel->TrimSilence()}, Source);
  Joined = JoinShortPieces(Plan);
  return Plan;
}

void TTrackEditor::PlanAtSilencesAsked()
{
  if (!FSource)
    return;
  // Until the levels are complete, silences further on are unknown and the last one may still
  // grow, so a plan made now would cover only part of the file.
  if (!FLevels->Finished())
    throw std::runtime_error("The file is still being read for its silences; plan at silences once it is");
  // Only silences inside the audio can divide it, so their number decides here and not the size of
  // FSilences.
  const size_t Inner = InnerSilences(FSilences, Clock());
  if (Inner == 0)
    throw std::runtime_error(QString("No silence of at least %1 s below %2 dBFS is inside the audio")
                                 .arg(FPlanPanel->MinSilenceSeconds())
                                 .arg(FPlanPanel->ThresholdDbfs())
                                 .toStdString());
  // For example, 5 pieces need 4 inner silences. With only 3 the plan is refused, rather than made
  // with fewer pieces than were asked for.
  if (const int Pieces = FPlanPanel->LongestPieces(); Pieces > 0 && Inner < static_cast<size_t>(Pieces - 1))
    throw std::runtime_error(QString("Only %1 silences of at least %2 s below %3 dBFS are inside the audio, too few "
                                     "for %4 pieces (a shorter silence or a higher threshold finds more)")
                                 .arg(Inner)
                                 .arg(FPlanPanel->MinSilenceSeconds())
                                 .arg(FPlanPanel->ThresholdDbfs())
                                 .arg(Pieces)
                                 .toStdString());
  size_t Joined = 0;
  const TSplitPlan Plan = SilencePlan(Joined);
  UsePlan(Plan, "Plan at Silences", JoinedText(Joined));
}

void TTrackEditor::PlanEveryAsked(const QString& Length)
{
  if (!FSource)
    return;
  const TCutTime Time = ParseCutTime(Length.trimmed().toStdString());
  // The parser of cut times also takes 'end', which names a place in the file but no length.
  if (Time.ToEnd)
    throw std::runtime_error("The length of a piece must be a time, not 'end'");
  const TSourceClock Source = Clock();
  const int64_t Samples = Source.SampleOf(Time);
  // This also guards the division below, since a length that comes to no whole sample would divide
  // by zero.
  if (Samples <= 0)
    throw std::runtime_error("The length of a piece must be more than nothing");
  // Checked before the plan is built: pieces of 1 ms from an hour of audio would be 3600000, all
  // made only for UsePlan to refuse them.
  if (Source.SampleCount / Samples >= static_cast<int64_t>(MostPieces))
    throw std::runtime_error(
        QString("Pieces of %1 make more than %2").arg(Length.trimmed()).arg(MostPieces).toStdString());
  TSplitPlan Plan = PlanEveryPiece(Samples, Source);
  const size_t Joined = JoinShortPieces(Plan);
  UsePlan(Plan, "Plan Every " + Length.trimmed(), JoinedText(Joined));
}

void TTrackEditor::PlanCountAsked(int Count)
{
  if (!FSource)
    return;
  TSplitPlan Plan = PlanPieceCount(Count, Clock());
  const size_t Joined = JoinShortPieces(Plan);
  UsePlan(Plan, QString("Plan %1 Pieces").arg(Count), JoinedText(Joined));
}

void TTrackEditor::PlanFromListAsked(const QString& List)
{
  if (!FSource)
    return;
  // Stands where a list read from a file has its file name.
  const std::string Name = "The pasted track list";
  TSplitPlan Plan = PlanFromTrackList(ParseTrackList(List.toStdString(), Name).Tracks, Name, Clock());
  // Joined before the pregap is added, so that a first track is judged by its own length and not
  // by the audio in front of it. PlanAtChaptersAsked keeps the same order.
  const size_t Joined = JoinShortPieces(Plan);
  UsePlan(WithPregapJoined(std::move(Plan)), "Plan from Track List", JoinedText(Joined));
}

void TTrackEditor::PlanAtChaptersAsked()
{
  if (!FSource)
    return;
  if (!FChapterPlan)
    throw std::runtime_error(FChapterProblem.isEmpty() ? "The file has no chapters (no ID3v2 CHAP frame) to split at"
                                                       : FChapterProblem.toStdString());
  // A copy, because joining changes the plan in place: FChapterPlan must stay as it was read, for
  // another request with a different shortest piece.
  TSplitPlan Plan = *FChapterPlan;
  const size_t Joined = JoinShortPieces(Plan);
  UsePlan(WithPregapJoined(std::move(Plan)), "Plan at Chapters", JoinedText(Joined));
}

void TTrackEditor::LoadPlanClick()
{
  if (!FSource)
    return;
  const QString Folder = QFileInfo(FFileName).absolutePath();
  const QString Path = QFileDialog::getOpenFileName(this, "Load Plan", Folder, PlanFilter);
  if (Path.isEmpty())
    return;
  const std::string Name = EngineFileName(Path);
  // The suffix decides, in capitals or not: .cue is read as a cue sheet and anything else as a
  // track list. The panel's shortest piece is not applied to either, so short pieces in the file
  // stay pieces.
  if (QFileInfo(Path).suffix().compare("cue", Qt::CaseInsensitive) == 0) {
    const TSplitPlan Plan = WithPregapJoined(PlanFromCueSheet(ReadCueSheet(Name), Name, Clock()));
    UsePlan(Plan, "Load Cue Sheet");
    // Comes after UsePlan, which may refuse the plan: the album shown in the panel then stays too.
    // Track lists leave the album alone.
    FOutputPanel->SetAlbum(Plan.Album);
  } else {
    UsePlan(WithPregapJoined(PlanFromTrackList(ReadTrackList(Name).Tracks, Name, Clock())), "Load Track List");
  }
}

void TTrackEditor::SavePlan(const QString& Filter, const QString& Suffix, bool CueSheet)
{
  if (!FSource)
    return;
  const QFileInfo Source(FFileName);
  // completeBaseName drops only the last suffix: for "Set 1.2.mp3" the name proposed is "Set
  // 1.2.cue" or "Set 1.2.txt".
  const QString Proposed = Source.absoluteDir().filePath(Source.completeBaseName() + "." + Suffix);
  const QString Path = QFileDialog::getSaveFileName(this, "Save Plan", Proposed, Filter);
  if (Path.isEmpty())
    return;
  TSplitPlan Plan{FOutputPanel->Album(), PlanPieces(FModel->Pieces()), std::nullopt};
  std::string Text;
  std::vector<std::string> Notes;  // what reading the plan back gives otherwise
  if (CueSheet) {
    auto Sheet = CueSheetText(Plan, Source.fileName().toStdString(), Clock());
    Text = std::move(Sheet.Text);
    Notes = std::move(Sheet.Notes);
  } else {
    auto List = TrackListText(Plan, Clock());
    Text = std::move(List.Text);
    Notes = std::move(List.Notes);
  }
  // Written whole under a temporary name, then named: never half a plan.
  QSaveFile File(Path);
  // The conditions run in this order and stop at the first failure. Only commit puts the new file
  // in the place of the old, so until then a plan already saved at Path is still there.
  if (!File.open(QIODevice::WriteOnly) || File.write(Text.data(), static_cast<qint64>(Text.size())) < 0 ||
      !File.commit())
    throw std::runtime_error(QString("Cannot save \"%1\". %2").arg(Path, File.errorString()).toStdString());
  // A saved plan counts as kept, just as written pieces do: LeavePiecesOf asks nothing until the
  // next edit.
  FModel->UndoStack().setClean();
  QString Saved = QString("Saved the plan to %1").arg(QDir::toNativeSeparators(Path));
  for (const std::string& Note : Notes)
    Saved += "; " + QString::fromStdString(Note);
  ShowStatus(Saved);
}

void TTrackEditor::SavePlanAsCueSheetClick()
{
  SavePlan("Cue sheets (*.cue)", "cue", true);
}

void TTrackEditor::SavePlanAsTrackListClick()
{
  SavePlan("Track lists (*.txt)", "txt", false);
}

// The silences under the panel's rule, in the levels known so far; the
// views shade them and snap to their middles, and while the panel shows
// that source they show where the plan would cut.
void TTrackEditor::PlanRuleChanged()
{
  SaveSettings();
  ShowSilences();
}

void TTrackEditor::ShowSilences()
{
  FSilences.clear();
  const TLevelEnvelope& Levels = FLevels->Levels();
  // Before the first levels arrive, or without a file, FSilences stays empty, and handing it on
  // below clears the shading of both views.
  if (FSource && Levels.SamplesPerBin > 0 && !Levels.Peak.empty()) {
    auto Found = FindSilences(Levels, FPlanPanel->ThresholdDbfs(), FPlanPanel->MinSilenceSeconds());
    // Still being read, the last silence may go on.
    if (!FLevels->Finished() && !Found.empty() && Found.back().End >= Levels.SampleCount)
      Found.pop_back();
    // Puts the silences on the source's clock, in the same samples the pieces are counted in;
    // NudgeToSilenceClick and SnapToSilencesClick compare the two directly.
    FSilences = SilencesOnClock(std::move(Found), Levels.SampleCount, Clock());
  }
  FView->SetSilences(FSilences);
  FOverview->SetSilences(FSilences);
  // Stays empty while the panel previews nothing; handing it over at the end then takes away the
  // cuts shown before.
  std::vector<int64_t> Cuts;
  if (FSource && FPlanPanel->PreviewsSilences()) {
    const TSourceClock Source = Clock();
    size_t Joined = 0;
    const TSplitPlan Plan = SilencePlan(Joined);
    // Each piece offers its start and its end. Where two pieces touch, the shared edge equals the
    // last cut and is counted once, and the file's own ends are no cuts. Pieces 0-100, 100-250 and
    // 260-400 of a file of 400 samples give 100, 250 and 260.
    for (const TPiece& Piece : Plan.Pieces)
      for (const int64_t Edge : {Piece.Start, Piece.End})
        if (Edge > 0 && Edge < Source.SampleCount && (Cuts.empty() || Cuts.back() != Edge))
          Cuts.push_back(Edge);
    const size_t Inner = InnerSilences(FSilences, Source);
    const int Longest = FPlanPanel->LongestPieces();
    QString Text;
    // The same condition as in PlanAtSilencesAsked, so the panel says beforehand what asking for
    // the plan would be refused for.
    if (Longest > 0 && Inner < static_cast<size_t>(Longest - 1)) {
      Cuts.clear();  // no plan is made of them
      Text = QString("Only %1 silence%2, too few for %3 pieces").arg(Inner).arg(Inner == 1 ? "" : "s").arg(Longest);
    } else
      Text = QString("%1 split point%2, %3 piece%4%5")
                 .arg(Cuts.size())
                 .arg(Cuts.size() == 1 ? "" : "s")
                 .arg(Plan.Pieces.size())
                 .arg(Plan.Pieces.size() == 1 ? "" : "s")
                 .arg(JoinedText(Joined));
    if (!FLevels->Finished())
      Text += " so far (the file is still being read)";
    FPlanPanel->ShowSplitPoints(Text);
  }
  FView->SetPreviewCuts(Cuts);
}

void TTrackEditor::LevelsGrown()
{
  // Runs for the first sketch as well as for each growth of the levels. The silences are searched
  // anew every time, since new levels can add some or lengthen the last one.
  FView->LevelsChanged();
  FOverview->LevelsChanged();
  ShowSilences();
}

void TTrackEditor::NamingChanged()
{
  // The model makes the file names from these two. UpdateCommands comes last because it asks the
  // model whether the names now have a problem, and enables writing by the answer.
  FModel->SetNaming(FOutputPanel->NameTemplate(), FOutputPanel->Album());
  SaveSettings();
  UpdateCommands();
}

// ---------------------------------------------------------------------------
// Edits

std::optional<size_t> TTrackEditor::CurrentBoundary() const
{
  // The view keeps only a number, which an edit can leave past the end. Checked here, it can be
  // used by the callers as an index into Boundaries().
  const auto Selected = FView->SelectedBoundary();
  if (Selected && *Selected < FModel->Boundaries().size())
    return Selected;
  return std::nullopt;
}

// The first and last selected row, or -1, -1.
std::pair<int, int> TTrackEditor::SelectedRows() const
{
  int First = -1;
  int Last = -1;
  for (const QModelIndex& Row : FTable->selectionModel()->selectedRows()) {
    // -1 stands for none so far: std::min would hold on to it, so the first row found replaces it
    // directly. For std::max it is simply below every row.
    First = First < 0 ? Row.row() : std::min(First, Row.row());
    Last = std::max(Last, Row.row());
  }
  return {First, Last};
}

void TTrackEditor::AddBoundaryAtPositionClick()
{
  if (!FSource)
    return;
  // Only a boundary really added is selected. Its number is looked up by its position, since the
  // boundaries after it have moved up by one, and the result is there to dereference because at
  // least this boundary exists.
  if (FModel->AddBoundary(FView->Position()))
    BoundarySelected(*NearestBoundary(FModel->Boundaries(), FView->Position()));
}

void TTrackEditor::RemoveBoundaryClick()
{
  if (const auto Boundary = CurrentBoundary())
    FModel->RemoveBoundary(*Boundary);
  else
    ShowStatus("Select a boundary first: click near one, or press [ or ]");
}

void TTrackEditor::MergePiecesClick()
{
  auto [First, Last] = SelectedRows();
  if (First >= 0 && Last == First)
    Last = First + 1;  // one piece: with the next
  FModel->MergePieces(First, Last);
}

void TTrackEditor::DeletePiecesClick()
{
  const auto [First, Last] = SelectedRows();
  if (First < 0) {
    ShowStatus("Select the pieces to leave out in the table");
    return;
  }
  FModel->DeletePieces(First, Last);
}

void TTrackEditor::SelectBoundaryClick(int Step)
{
  const auto Boundaries = FModel->Boundaries();
  if (Boundaries.empty())
    return;
  const auto Current = CurrentBoundary();
  size_t Next = 0;
  // Clamped and not wrapped round: a step back from the first boundary stays on it. The sum is
  // done in a signed type, as 0 - 1 in size_t would be a huge number. With nothing selected either
  // direction takes the boundary nearest to the position line.
  if (Current)
    Next = static_cast<size_t>(std::clamp<long long>(static_cast<long long>(*Current) + Step, 0,
                                                     static_cast<long long>(Boundaries.size()) - 1));
  else
    Next = *NearestBoundary(Boundaries, FView->Position());
  BoundarySelected(Next);
  FView->EnsureVisible(Boundaries[Next].Position);
}

void TTrackEditor::NudgeClick(double Seconds)
{
  const auto Boundary = CurrentBoundary();
  if (!Boundary || !FSource) {
    ShowStatus("Select a boundary first: click near one, or press [ or ]");
    return;
  }
  const int64_t From = FModel->Boundaries()[*Boundary].Position;
  // 10 ms at 44100 Hz are 441 samples. MoveBoundary returns where the boundary came to lie, and
  // that place, not the one asked for, is then selected and shown. The number is looked up again
  // from it.
  const int64_t To = FModel->MoveBoundary(*Boundary, From + std::llround(Seconds * FSource->SampleRate()));
  BoundarySelected(*NearestBoundary(FModel->Boundaries(), To));
  FView->EnsureVisible(To);
}

void TTrackEditor::NudgeToSilenceClick(int Direction)
{
  const auto Boundary = CurrentBoundary();
  if (!Boundary) {
    ShowStatus("Select a boundary first: click near one, or press [ or ]");
    return;
  }
  const int64_t From = FModel->Boundaries()[*Boundary].Position;
  std::optional<int64_t> Target;
  // Relies on the silences being in the order of the file. Backwards, Target is overwritten until
  // the last middle before the boundary; forwards, the first one after it ends the search. With
  // middles at 100, 300 and 500 a boundary at 300 goes to 100 or 500, so repeated presses walk on
  // from silence to silence.
  for (const TSilence& Silence : FSilences) {
    const int64_t Middle = Silence.Start + (Silence.End - Silence.Start) / 2;
    if (Direction < 0 && Middle < From)
      Target = Middle;  // the last one before
    if (Direction > 0 && Middle > From) {
      Target = Middle;
      break;
    }
  }
  if (!Target) {
    ShowStatus(Direction < 0 ? "No silence before the boundary" : "No silence after the boundary");
    return;
  }
  const int64_t To = FModel->MoveBoundary(*Boundary, *Target);
  BoundarySelected(*NearestBoundary(FModel->Boundaries(), To));
  FView->EnsureVisible(To);
}

// One step of the history however many boundaries move; the pieces keep
// their titles and gains.
void TTrackEditor::SnapToSilencesClick()
{
  if (!FSource)
    return;
  if (!FLevels->Finished())
    throw std::runtime_error("The file is still being read for its silences; snap once it is");
  const double Reach = FPlanPanel->SnapWindowSeconds();
  // A copy, which SnapBoundaries changes in place; the model sees nothing of it until
  // ReplacePieces.
  std::vector<TMarkedPiece> Pieces = FModel->Pieces();
  const TSnapCount Count = SnapBoundaries(Pieces, FSilences, FSource->SampleAt(Reach), Clock());
  FModel->ReplacePieces(std::move(Pieces), "Snap to Silences");
  const QString Within = QString("within %1 s").arg(Reach, 0, 'f', 1);
  if (Count.Points == 0)
    ShowStatus("There is no boundary inside the audio to snap");
  else if (Count.Moved == 0)
    ShowStatus(QString("None of the %1 boundaries moved: no silence %2 lies between its neighbours")
                   .arg(Count.Points)
                   .arg(Within));
  else
    ShowStatus(QString("Snapped %1 of %2 boundaries to the middle of a silence %3")
                   .arg(Count.Moved)
                   .arg(Count.Points)
                   .arg(Within));
}

void TTrackEditor::ChangeGainClick(int32_t Steps)
{
  if (!FSource)
    return;
  auto [First, Last] = SelectedRows();
  // Without a selection the piece under the position line is meant. First stays -1 if there is
  // none either, as in a stretch left out between two pieces.
  if (First < 0)
    if (const auto Piece = PieceAt(FModel->Pieces(), FView->Position()))
      First = Last = static_cast<int>(*Piece);
  if (First < 0) {
    ShowStatus("Select the pieces to make louder or softer in the table");
    return;
  }
  FModel->ChangeGain(First, Last, Steps);
}

// The pieces are measured in the background; their gains reach the table
// as one step of the history once they are.
void TTrackEditor::NormalizeClick()
{
  if (!FSource || Busy())
    return;
  if (FModel->rowCount() == 0)
    throw std::runtime_error("There are no pieces to normalize");
  // The worker gets stretches of its own and not the pieces: the table can be edited while it
  // measures, and MeasuringFinished compares the two afterwards.
  std::vector<TSampleStretch> Stretches;
  for (const TMarkedPiece& Piece : FModel->Pieces())
    Stretches.push_back({Piece.Start, Piece.End});
  // Noted now, because the panel can be changed before the result is in; the gains, the name of
  // the step and the message then all fit what was asked.
  FNormalizingTarget = FOutputPanel->TargetLufs();
  FNormalizingAlbum = FOutputPanel->NormalizeAsAlbum();
  FLoudness->Start(FSource->FileName(), std::move(Stretches), FSource->SampleCount());
  ShowBusy("Measuring the loudness", true);
  UpdateCommands();
}

void TTrackEditor::MeasuringProgressed(qint64 Done, qint64 Total)
{
  // In thousandths, the range ShowBusy sets: 3 of 8 give 375. A Done beyond Total stays at 1000,
  // and a Total of 0 shows 0 instead of dividing by it.
  FProgress->setValue(Total > 0 ? static_cast<int>(std::min(Done, Total) * 1000 / Total) : 0);
}

void TTrackEditor::MeasuringFinished(const TMeasurement& Measurement)
{
  // Done before the outcome is looked at, because a failure leaves this method by an exception and
  // the progress bar must be gone by then too.
  HideBusy();
  UpdateCommands();
  if (Measurement.Result == TMeasureResult::Cancelled) {
    ShowStatus("Normalizing cancelled; the gains are as they were");
    return;
  }
  if (Measurement.Result == TMeasureResult::Failed)
    throw std::runtime_error(Measurement.Message.toStdString() + "; the gains are as they were");
  const auto& Pieces = FModel->Pieces();
  // The gains are handed back by piece number, so the pieces must still be the stretches measured,
  // in number, start and end; a title changed meanwhile does no harm. The sizes are compared first
  // because this form of std::equal would read past the end of a shorter second list.
  const bool Same = Pieces.size() == Measurement.Stretches.size() &&
                    std::equal(Pieces.begin(), Pieces.end(), Measurement.Stretches.begin(),
                               [](const TMarkedPiece& Piece, const TSampleStretch& Stretch) {
                                 return Piece.Start == Stretch.Start && Piece.End == Stretch.End;
                               });
  if (!Same) {
    ShowStatus("The pieces changed while they were measured; normalize them again");
    return;
  }
  const double Target = FNormalizingTarget;
  // The loudness of all pieces together is passed only when they are normalized as an album;
  // without it the calculation has just the pieces' own values to go by.
  const auto Gains = NormalizedGains(
      Measurement.Pieces, FNormalizingAlbum ? std::optional(Measurement.Together) : std::nullopt, Target, false);
  std::vector<int32_t> Steps;
  int HeldBack = 0, Silent = 0;
  for (size_t I = 0; I < Gains.size(); ++I) {
    Steps.push_back(Gains[I].Change.Steps);
    HeldBack += Gains[I].Chosen->HeldBack ? 1 : 0;
    Silent += Gains[I].Before->Silent() ? 1 : 0;
    // Filed under the piece's start and end and not under its row. The note holds what was
    // measured and chosen, which the table shows as the gain's tool tip.
    FModel->SetLoudnessNote(Pieces[I].Start, Pieces[I].End,
                            FromUtf8(NormalizedText(*Gains[I].Before, *Gains[I].Chosen, Target)));
  }
  FModel->SetGains(Steps, FNormalizingAlbum ? "Normalize as an Album" : "Normalize");
  QString Text = QString("Normalized %1 piece%2 to %3 LUFS%4")
                     .arg(Steps.size())
                     .arg(Steps.size() == 1 ? "" : "s")
                     .arg(Target, 0, 'f', 1)
                     .arg(FNormalizingAlbum ? " as an album" : "");
  if (HeldBack > 0)
    Text += QString("; %1 held back so as not to clip").arg(HeldBack);
  if (Silent > 0)
    Text += QString("; %1 silent, left at its level").arg(Silent);
  ShowStatus(Text + " (the gain's tool tip tells more)");
}

void TTrackEditor::BoundarySelected(size_t Boundary)
{
  // Boundary comes from the view as well as from handlers here, so a number past the end is
  // ignored instead of used as an index.
  const auto Boundaries = FModel->Boundaries();
  if (Boundary >= Boundaries.size())
    return;
  FView->SetSelectedBoundary(Boundary);
  // The piece that starts at the boundary (or ends there) is the table's.
  const int Row = Boundaries[Boundary].Starting >= 0 ? Boundaries[Boundary].Starting : Boundaries[Boundary].Ending;
  // selectRow calls TableSelectionChanged at once, and the flag keeps that from choosing a
  // boundary in turn. At a boundary where a piece only ends, before a stretch left out, Row is the
  // ending piece, and the selection would jump back to where that piece starts.
  FSelecting = true;
  FTable->selectRow(Row);
  FSelecting = false;
  FView->SetHighlightedPiece(Row);
  UpdateCommands();
}

void TTrackEditor::TableSelectionChanged()
{
  const auto [First, Last] = SelectedRows();
  FView->SetHighlightedPiece(First);
  // A run of several rows has no single start, so it leaves the selected boundary as it is. The
  // flag is set where the row was chosen by the window and not by the user.
  if (!FSelecting && First >= 0 && First == Last) {
    // A row chosen in the table selects where its piece starts.
    const auto Boundaries = FModel->Boundaries();
    for (size_t B = 0; B < Boundaries.size(); ++B)
      if (Boundaries[B].Starting == First)
        FView->SetSelectedBoundary(B);
  }
  UpdateCommands();
}

void TTrackEditor::PiecesChanged()
{
  // Counts the changes: WritePiecesClick and WriteChaptersClick note the number when they start,
  // and MarkWritten compares it when they are done.
  ++FPiecesVersion;
  FOverview->update();
  FView->update();
  const auto Boundaries = FModel->Boundaries();
  // Joining or deleting pieces can leave the selected number past the end; it is dropped rather
  // than moved to another boundary.
  if (const auto Selected = FView->SelectedBoundary(); Selected && *Selected >= Boundaries.size())
    FView->SetSelectedBoundary(std::nullopt);
  UpdateCommands();
}

void TTrackEditor::ViewPositionPicked(int64_t Sample)
{
  SetPosition(Sample);
  // While playing, playback jumps to the place picked. PlayFrom also drops the stretches still to
  // play, so after a click in a piece being heard it goes on past that piece's end.
  if (FPlayback->Playing())
    FPlayback->PlayFrom(Seconds(Sample));
  if (const auto Piece = PieceAt(FModel->Pieces(), Sample)) {
    // The flag keeps the table from selecting the boundary at the piece's start: a click inside a
    // piece is no choice of its boundary.
    FSelecting = true;
    FTable->selectRow(static_cast<int>(*Piece));
    FSelecting = false;
  }
}

// ---------------------------------------------------------------------------
// View

void TTrackEditor::ZoomInClick()
{
  // Both directions zoom about the position line. Only zooming in calls EnsureVisible afterwards,
  // since the narrower window may leave out a line that was not in it.
  FView->ZoomBy(ZoomStep, static_cast<double>(FView->Position()));
  FView->EnsureVisible(FView->Position());
}

void TTrackEditor::ZoomOutClick()
{
  FView->ZoomBy(1 / ZoomStep, static_cast<double>(FView->Position()));
}

void TTrackEditor::ZoomToSelectionClick()
{
  const auto [First, Last] = SelectedRows();
  const auto& Pieces = FModel->Pieces();
  if (First >= 0) {
    // From the start of the first piece selected to the end of the last, with any stretch left out
    // between them.
    FView->ZoomToRange(Pieces[static_cast<size_t>(First)].Start, Pieces[static_cast<size_t>(Last)].End);
    return;
  }
  if (const auto Boundary = CurrentBoundary(); Boundary && FSource) {
    const int64_t At = FModel->Boundaries()[*Boundary].Position;
    // Two seconds on each side, the same reach that HearTheCutClick plays.
    const int64_t Reach = std::llround(HearSeconds * FSource->SampleRate());
    FView->ZoomToRange(At - Reach, At + Reach);
  }
}

void TTrackEditor::ZoomAllClick()
{
  FView->ZoomAll();
}

void TTrackEditor::ShowSpan()
{
  // Called whenever the detail view's stretch changes, to keep the ruler and the overview's window
  // with it. A rate of 0, without a file, makes the ruler draw no ticks.
  const int32_t Rate = FSource ? FSource->SampleRate() : 0;
  FRuler->SetSpan(FView->From(), FView->SamplesPerPixel(), Rate);
  FOverview->SetWindow(FView->From(), FView->VisibleEnd());
}

void TTrackEditor::SetPosition(int64_t Sample)
{
  // The position line is moved through this method alone, so both views and the text agree. It
  // does not touch the player: seeking is left to the callers.
  FView->SetPosition(Sample);
  FOverview->SetPosition(Sample);
  if (!FSource) {
    FPositionText->clear();
    return;
  }
  QString Text = "Position " + FromUtf8(FormatSamples(Sample, FSource->SampleRate()));
  // In a stretch left out no piece is named. The model counts pieces from 0 and the text from 1.
  if (const auto Piece = PieceAt(FModel->Pieces(), Sample))
    Text += QString(" in piece %1 of %2").arg(*Piece + 1).arg(FModel->rowCount());
  FPositionText->setText(Text);
}

void TTrackEditor::ShowStatus(const QString& Text)
{
  statusBar()->showMessage(Text, MessageMs);
}

void TTrackEditor::GoToClick(int64_t Sample)
{
  if (!FSource)
    return;
  SetPosition(Sample);
  FView->EnsureVisible(Sample);
}

// ---------------------------------------------------------------------------
// Hearing

void TTrackEditor::PlayPauseClick()
{
  if (!FSource)
    return;
  if (FPlayback->Playing()) {
    FPlayback->Pause();
    FFollow->stop();
    // Read from the player after pausing, because the line is brought up only every 30 ms while
    // playing; the next play then goes on from where the sound stopped.
    SetPosition(std::llround(FPlayback->Position() * FSource->SampleRate()));
    ActPlayPause->setIcon(PlayGlyph());
    return;
  }
  FPlayback->PlayFrom(Seconds(FView->Position()));
  FFollow->start();
  ActPlayPause->setIcon(PauseGlyph());
}

void TTrackEditor::PlayPieceClick()
{
  if (!FSource)
    return;
  int Row = SelectedRows().first;
  if (Row < 0)
    if (const auto Piece = PieceAt(FModel->Pieces(), FView->Position()))
      Row = static_cast<int>(*Piece);
  if (Row < 0) {
    ShowStatus("Select a piece to play");
    return;
  }
  const TPiece& Piece = FModel->Pieces()[static_cast<size_t>(Row)];
  SetPosition(Piece.Start);
  // A single stretch: the sequence stops the player at the piece's end and emits Ended, and
  // PlaybackEnded puts the icon back.
  FPlayback->PlayStretches({{Seconds(Piece.Start), Seconds(Piece.End)}});
  FFollow->start();
  ActPlayPause->setIcon(PauseGlyph());
}

// The ear decides whether a cut falls between two words: the two seconds
// before it, a breath, and the two seconds after it.
void TTrackEditor::HearTheCutClick()
{
  if (!FSource)
    return;
  // Without a selected boundary the one nearest to the position line is heard; with no boundaries
  // at all nothing happens.
  auto Boundary = CurrentBoundary();
  const auto Boundaries = FModel->Boundaries();
  if (!Boundary)
    Boundary = NearestBoundary(Boundaries, FView->Position());
  if (!Boundary)
    return;
  const int64_t Cut = Boundaries[*Boundary].Position;
  const int64_t Reach = std::llround(HearSeconds * FSource->SampleRate());
  SetPosition(std::max<int64_t>(Cut - Reach, 0));
  const double At = Seconds(Cut);
  const double End = FSource->Duration();
  // Held within the file at both ends: a cut at 1.2 s plays 0 to 1.2 s, then 1.2 to 3.2 s. Passing
  // two stretches instead of one is what makes the sequence put its breath in between.
  FPlayback->PlayStretches({{std::max(0.0, At - HearSeconds), At}, {At, std::min(End, At + HearSeconds)}});
  FFollow->start();
  ActPlayPause->setIcon(PauseGlyph());
}

void TTrackEditor::FollowPlayback()
{
  // A tick can still come after playback has stopped, and the line must then stay where it was
  // put. Between two stretches Playing() is still true, so following goes on there.
  if (!FSource || !FPlayback->Playing())
    return;
  const int64_t Sample = std::llround(FPlayback->Position() * FSource->SampleRate());
  SetPosition(Sample);
  FView->EnsureVisible(Sample);
}

void TTrackEditor::PlaybackEnded()
{
  // Ended comes only when playback stops by itself; after a pause by the user PlayPauseClick does
  // both of these steps.
  FFollow->stop();
  ActPlayPause->setIcon(PlayGlyph());
}

// ---------------------------------------------------------------------------
// Writing

void TTrackEditor::WritePiecesClick()
{
  // Tested here although the commands are disabled while busy, since the output panel's signal
  // leads here as well. All refusals come before ShowBusy and Start, so there is nothing to take
  // back after one.
  if (!FSource || Busy())
    return;
  if (FModel->rowCount() == 0)
    throw std::runtime_error("There are no pieces to write");
  if (const QString Problem = FModel->NamingProblem(); !Problem.isEmpty())
    throw std::runtime_error(Problem.toStdString() + "; nothing was written");
  const QString Folder = FOutputPanel->Folder();
  if (Folder.isEmpty())
    throw std::runtime_error("Choose the folder for the pieces first; nothing was written");

  // Filled completely before the writer starts, so that it needs nothing more from the model or
  // the panels, which can change while it works.
  TWriteOrder Order;
  Order.SourceFile = FSource->FileName();
  Order.Folder = EngineFileName(Folder);
  Order.CopySourceTags = FOutputPanel->CopySourceTags();
  const TAlbum Album = FOutputPanel->Album();
  const double FadeIn = FOutputPanel->FadeInSeconds();
  const double FadeOut = FOutputPanel->FadeOutSeconds();
  const auto& Pieces = FModel->Pieces();
  const auto Count = static_cast<int64_t>(Pieces.size());
  // The gains in the order of the jobs, kept for ReportGains: by the time the writer reports,
  // those in the table may have been edited.
  FWritingSteps.clear();
  int Taken = 0;
  for (int64_t I = 0; I < Count; ++I) {
    const TMarkedPiece& Piece = Pieces[static_cast<size_t>(I)];
    TWriteJob Job;
    Job.Start = Piece.Start;
    Job.End = Piece.End;
    Job.Name = FModel->FileName(static_cast<int>(I));
    Job.Tags.Title = Piece.Title;
    // A piece's own artist comes first; without one the album's is used, which also goes into
    // AlbumArtist for every piece.
    Job.Tags.Artist = Piece.Performer.empty() ? Album.Performer : Piece.Performer;
    Job.Tags.Album = Album.Title;
    Job.Tags.AlbumArtist = Album.Performer;
    Job.Tags.Date = Album.Date;
    Job.Tags.Genre = Album.Genre;
    Job.Tags.Comment = Album.Comment;
    Job.Tags.Track = I + 1;
    Job.Tags.TrackCount = Count;
    // From the length in samples: 66150 at 44100 Hz give 1500 ms.
    Job.Tags.Milliseconds = std::llround(Seconds(Piece.End - Piece.Start) * 1000);
    Job.Gain.Steps = Piece.GainSteps;
    // The panel has the fades in seconds and the job in samples; 0 means none and stays 0.
    Job.Gain.FadeIn = FadeIn > 0 ? FSource->SampleAt(FadeIn) : 0;
    Job.Gain.FadeOut = FadeOut > 0 ? FSource->SampleAt(FadeOut) : 0;
    FWritingSteps.push_back(Piece.GainSteps);
    // Counts the names already in the folder, so that one question covers the whole batch.
    Taken += QFileInfo::exists(QDir(Folder).filePath(FromUtf8(Job.Name))) ? 1 : 0;
    Order.Jobs.push_back(std::move(Job));
  }
  if (Taken > 0) {
    if (!AskYesNo(this, QString("%1 of the %2 names are taken in \"%3\". Replace those files?")
                            .arg(Taken)
                            .arg(Count)
                            .arg(QDir::toNativeSeparators(Folder))))
      return;
    // Set only after a Yes: where every name was free, the user has given no leave to replace
    // files that turn up after the count.
    Order.ReplaceExisting = true;
  }
  // Noted once the order is certain to go: the folder for the final message and Show in Folder,
  // the version for MarkWritten. A No to the question above leaves both as the previous batch set
  // them.
  FWrittenFolder = Folder;
  FWrittenVersion = FPiecesVersion;
  FShowInFolder->hide();
  ShowBusy(QString("Writing 1 of %1").arg(Count), true);
  FWriter->Start(std::move(Order));
  UpdateCommands();
}

void TTrackEditor::WritingProgressed(qint64 Done, qint64 Total, int Piece, int Count)
{
  FProgress->setValue(Total > 0 ? static_cast<int>(Done * 1000 / Total) : 0);
  FProgress->setFormat(QString("Writing %1 of %2").arg(Piece).arg(Count));
}

// The pieces go to the disk, which takes the longest on a real disk, and
// get their names: too late to cancel.
void TTrackEditor::WritingNamed()
{
  FProgress->setValue(FProgress->maximum());
  FProgress->setFormat("Saving to the disk");
  FCancel->setEnabled(false);
}

void TTrackEditor::CancelClick()
{
  // At most one of the two is busy, because both start only when Busy() is false. Chapters are
  // written without a Cancel button, so they have no branch here.
  if (FWriter->Busy())
    FWriter->Cancel();
  else if (FLoudness->Busy())
    FLoudness->Cancel();
  else
    return;
  // Only the label changes: the bar goes when the worker's Finished signal arrives.
  FProgress->setFormat("Cancelling");
}

void TTrackEditor::WritingFinished(const TWriteOutcome& Outcome)
{
  HideBusy();
  UpdateCommands();
  switch (Outcome.Result) {
  case TWriteResult::Written:
    MarkWritten();
    FShowInFolder->show();
    ShowStatus(
        QString("Wrote %1 pieces to %2").arg(Outcome.Files.size()).arg(QDir::toNativeSeparators(FWrittenFolder)));
    // Called a second time because ActShowInFolder is enabled by whether the button just shown is
    // visible. The report on the gains follows last, as its box waits for the user.
    UpdateCommands();
    ReportGains(Outcome);
    break;
  case TWriteResult::Cancelled: ShowStatus("Writing cancelled; nothing was written"); break;
  case TWriteResult::Failed: ShowError(this, Outcome.Message); break;
  }
}

// A gain that ran out of the frames' range is said at once: the pieces
// are written, but not as loud or soft as the table says everywhere.
void TTrackEditor::ReportGains(const TWriteOutcome& Outcome)
{
  QStringList Lines;
  for (size_t I = 0; I < Outcome.GainReports.size() && I < FWritingSteps.size(); ++I) {
    // Only pieces with something to report get a line, named by their number from 1 and the gain
    // asked for; without any line no box appears.
    const std::string Outcomes = GainOutcomeText(Outcome.GainReports[I], FWritingSteps[I]);
    if (!Outcomes.empty())
      Lines << QString("Piece %1, %2%3").arg(I + 1).arg(FromUtf8(StepsText(FWritingSteps[I])), FromUtf8(Outcomes));
  }
  if (Lines.isEmpty())
    return;
  QMessageBox Box(QMessageBox::Warning, WindowName,
                  QString("The pieces are written, but their gain did not reach every granule: a granule clamped "
                          "stopped at the end of its range, softer or louder than asked.\n\n%1")
                      .arg(Lines.join("\n")),
                  QMessageBox::Ok, this);
  Box.exec();
}

// Instead of cutting: the pieces as the chapters of a copy of the source,
// or of the source itself once the user says so.
void TTrackEditor::WriteChaptersClick()
{
  if (!FSource || Busy())
    return;
  if (FModel->rowCount() == 0)
    throw std::runtime_error("There are no pieces to mark as chapters");
  const QFileInfo Source(FFileName);
  const QString Proposed = Source.absoluteDir().filePath(Source.completeBaseName() + " (chapters).mp3");
  // The dialog's own question is turned off because it would be the same for the source as for any
  // other file; the two cases are told apart and asked about below.
  const QString Path = QFileDialog::getSaveFileName(this, "Write Chapters", Proposed, Mp3Filter, nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (Path.isEmpty())
    return;
  const QFileInfo Target(Path);
  TChapterOrder Order;
  Order.SourceFile = FSource->FileName();
  Order.Pieces = PlanPieces(FModel->Pieces());
  // canonicalFilePath resolves links and relative parts, so the source is recognised by whatever
  // path it was chosen. For a missing file it is empty, hence the test for existence.
  FChaptersInPlace = Target.exists() && Target.canonicalFilePath() == Source.canonicalFilePath();
  if (FChaptersInPlace) {
    if (!AskYesNo(this, QString("Mark \"%1\" itself with the %2 pieces as its chapters? Its audio stays as it is; "
                                "chapters it has are replaced.")
                            .arg(Source.fileName())
                            .arg(FModel->rowCount())))
      return;
  } else {
    if (Target.exists()) {
      if (!AskYesNo(this, QString("\"%1\" exists. Replace it?").arg(QDir::toNativeSeparators(Path))))
        return;
      Order.Mode = trimbrook::TTargetMode::ReplaceExisting;
    }
    // Set only for a copy; when the source itself is to be marked, the order goes out without a
    // target.
    Order.Target = EngineFileName(Path);
  }
  // Kept for ChaptersWritten, whose signal carries only an error text: it then reports the path
  // and the number of pieces from when the writing began.
  FChaptersTarget = Path;
  FChapterCount = FModel->rowCount();
  FWrittenVersion = FPiecesVersion;
  ShowBusy("Writing the chapters", false);
  FChapterWriter->Start(std::move(Order));
  UpdateCommands();
}

void TTrackEditor::ChaptersWritten(const QString& Error)
{
  HideBusy();
  UpdateCommands();
  if (!Error.isEmpty()) {
    ShowError(this, Error + (FChaptersInPlace ? "; the file is as it was" : "; nothing was written"));
    return;
  }
  // Comes before the source is opened again, which can throw: the chapters are written by now,
  // whatever happens to the reopening.
  MarkWritten();
  ShowStatus(QString("Wrote %1 with %2 chapters").arg(QDir::toNativeSeparators(FChaptersTarget)).arg(FChapterCount));
  if (FChaptersInPlace)
    ReopenSource();
}

// The pieces as they were written are kept; edits made meanwhile are not,
// and leaving them is asked about.
void TTrackEditor::MarkWritten()
{
  // The version noted at the start is still the present one only if no edit came in between.
  // Written at version 7 with an edit to 8 meanwhile, the history stays unclean.
  if (FPiecesVersion == FWrittenVersion)
    FModel->UndoStack().setClean();
}

void TTrackEditor::ShowInFolderClick()
{
  if (!FWrittenFolder.isEmpty())
    QDesktopServices::openUrl(QUrl::fromLocalFile(FWrittenFolder));
}

// ---------------------------------------------------------------------------

void TTrackEditor::ShowBusy(const QString& Text, bool Cancellable)
{
  // The full range and 0 first clear what the last job left. A range of 0 to 0, for a job without
  // steps, makes Qt show a moving bar instead of a share done.
  FProgress->setRange(0, 1000);
  FProgress->setValue(0);
  if (!Cancellable)
    FProgress->setRange(0, 0);  // no steps to show: it is soon done
  FProgress->setFormat(Text);
  FProgress->show();
  // Set anew each time, because WritingNamed disables the button towards the end of a batch.
  FCancel->setEnabled(Cancellable);
  FCancel->setVisible(Cancellable);
}

void TTrackEditor::HideBusy()
{
  FProgress->hide();
  FCancel->hide();
}

// Writing, measuring and marking exclude each other: each uses the pieces
// as they were when it began.
bool TTrackEditor::Busy() const
{
  return FWriter->Busy() || FLoudness->Busy() || FChapterWriter->Busy();
}

void TTrackEditor::UpdateCommands()
{
  // Everything here is worked out from the present state, so this can be called at any time and
  // any number of times. Code that changes the source, the pieces, the naming or a job's state
  // calls it afterwards.
  const bool Open = FSource != nullptr;
  const bool Working = Busy();
  const int Count = FModel->rowCount();
  // Writing the pieces also needs file names without a problem. Chapters and normalizing make no
  // files named by the template, so CanUse leaves that condition out.
  const bool CanWrite = Open && !Working && Count > 0 && FModel->NamingProblem().isEmpty();
  const bool CanUse = Open && !Working && Count > 0;
  // These depend only on an open file and stay enabled during a job: the job has a copy of the
  // pieces, so editing and listening can go on.
  for (QAction* Action :
       {ActLoadPlan, ActSaveCueSheet,     ActSaveTrackList,   ActAddBoundary, ActRemoveBoundary, ActMerge,
        ActDelete,   ActPreviousBoundary, ActNextBoundary,    ActSnap,        ActLouder,         ActSofter,
        ActZoomIn,   ActZoomOut,          ActZoomToSelection, ActZoomAll,     ActPlayPause,      ActPlayPiece,
        ActHearCut,  ActGoToStart,        ActGoToEnd})
    Action->setEnabled(Open);
  for (QAction* Action : FNudges)
    Action->setEnabled(Open);
  ActWrite->setEnabled(CanWrite);
  ActWrite->setText(Count == 1 ? QString("&Write 1 Piece") : QString("&Write %1 Pieces").arg(Count));
  ActWriteChapters->setEnabled(CanUse);
  ActNormalize->setEnabled(CanUse);
  // isVisibleTo asks whether the button would be seen if the window were, so the answer holds also
  // while the window itself is hidden.
  ActShowInFolder->setEnabled(!FWrittenFolder.isEmpty() && FShowInFolder->isVisibleTo(this));
  // Measuring does not stand in the way of another file, as OpenFile stops it; the two writers do,
  // and OpenFile refuses while either is busy.
  ActOpen->setEnabled(!FWriter->Busy() && !FChapterWriter->Busy());
  FOutputPanel->ShowPieceCount(Count, CanWrite, CanUse, CanUse);
  FPanels->setEnabled(Open);
  // A problem is announced once, when it changes: this method runs after nearly every action and
  // would otherwise keep covering the other messages. Without a file the text is empty, so the
  // same problem is told again for the next file.
  if (const QString Problem = Open ? FModel->NamingProblem() : QString(); Problem != FNamingProblem) {
    FNamingProblem = Problem;
    if (!Problem.isEmpty())
      ShowStatus(Problem);
  }
}
