#include "FormMain.h"

#include "DroppedFile.h"
#include "ErrorHandler.h"
#include "FileSizeText.h"
#include "MainPictures.h"
#include "MediaPlayer.h"
#include "OutputName.h"
#include "OverviewWorker.h"
#include "SettingsStore.h"
#include "TimeEdit.h"
#include "Timeline.h"
#include "TimelineMapping.h"
#include "mp3header.h"
#include "ssSysUtils.h"
#include "uABOUT.h"
#include "uGlobal.h"
#include "uMyStrings.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <utility>

namespace {
// The window's texts.
constexpr const char* FileMenuText = "&File";
constexpr const char* OpenMP3FileText = "Open MP3 File...      ";
constexpr const char* OpenMP3FileTip = "Open MP3 File (Ctrl+O)";
constexpr const char* SplitIntoTracksText = "Split into Tracks…";
constexpr const char* SplitIntoTracksTip = "Split into Tracks (Ctrl+T)";
constexpr const char* ExitText = "Exit";
constexpr const char* HelpMenuText = "&Help";
constexpr const char* HelpTopicText = "Help topic            ";
constexpr const char* HelpTopicTip = "Help topic";
constexpr const char* AboutText = "About...";
constexpr const char* AboutTip = "About";
constexpr const char* Mp3FileFilter = "mp3 file (*.mp3)";
constexpr const char* SelectFolderTitle = "Select Directory to output MP3 files";
constexpr const char* SplitText = "Split";
constexpr const char* PlayText = "Play";
constexpr const char* PauseText = "Pause";
constexpr const char* ZeroTime = "00:00:00";
constexpr const char* EqualTimesMessage = "Start time equals to end time!";
constexpr const char* PlayNowQuestion = "Splitting completed, do you want to play it now?";
constexpr const char* SegmentLengthText = "output: %1 seconds";
constexpr const char* WrittenFileText = "%1 written";

// The window's measures in pixels.
constexpr int ClientWidth = 400;
constexpr int ToolBarHeight = 27;  // 25-pixel buttons with a margin of 1
constexpr int ToolButtonSize = 25;
constexpr int TimelineHeight = 54;
constexpr int ControlsHeight = 192;
constexpr int StatusBarHeight = 19;
constexpr int StatusPanel0Width = 250;
constexpr int TimerInterval = 500;  // ms
constexpr int FontPixels = 11;      // Tahoma 8 pt
constexpr int SplitFontPixels = 12;

// Hint colours.
const QColor HintBackground(255, 255, 0);
const QColor HintText(128, 0, 0);

QString TimeText(int32_t Seconds)
{
  return QString::fromStdString(SecondsToTimeStr(Seconds));
}

int32_t Seconds(const TTimeEdit* Field)
{
  return TimeStrToSeconds(Field->TimeText().toStdString());
}

template <class Widget>
Widget* Make(QWidget* Parent, const char* Name)
{
  auto* Made = new Widget(Parent);
  Made->setObjectName(QLatin1String(Name));
  return Made;
}

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, int X, int Y)
{
  auto* Label = Make<QLabel>(Parent, Name);
  Label->setText(Text);
  Label->adjustSize();
  Label->move(X, Y);
  return Label;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, const QString& Text, QRect Place)
{
  auto* Button = Make<QPushButton>(Parent, Name);
  Button->setText(Text);
  Button->setGeometry(Place);
  Button->setAutoDefault(false);  // no button answers Enter
  Button->setEnabled(false);
  return Button;
}

TTimeEdit* MakeTimeEdit(QWidget* Parent, const char* Name, QRect Place)
{
  auto* Field = Make<TTimeEdit>(Parent, Name);
  Field->setGeometry(Place);
  Field->setEnabled(false);
  return Field;
}

void MakeBevel(QWidget* Parent, int X, int Y, int Height)
{
  auto* Bevel = new QFrame(Parent);
  Bevel->setFrameShape(QFrame::VLine);
  Bevel->setFrameShadow(QFrame::Sunken);
  Bevel->setGeometry(X, Y, 2, Height);
}

void ShowErrorMessage(const QString& Text)
{
  QMessageBox Box(QMessageBox::Critical, "Error", Text, QMessageBox::Ok);
  Box.exec();
}

bool AskYesNo(const QString& Question)
{
  QMessageBox Box(QMessageBox::Information, "Information", Question, QMessageBox::Yes | QMessageBox::No);
  Box.setDefaultButton(QMessageBox::Yes);
  Box.setEscapeButton(QMessageBox::No);
  return Box.exec() == QMessageBox::Yes;
}

// Connects a signal to a handler that reports its own failure.
template <class Sender, class Signal, class Handler>
void OnSignal(Sender* From, Signal What, QObject* Context, Handler Run)
{
  QObject::connect(From, What, Context, [Run] { RunHandler(Run); });
}
}  // namespace

TFrmMain::TFrmMain(TMediaPlayer& Player, QWidget* Parent) : QMainWindow(Parent), FPlayer(Player)
{
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  QIcon ProgramIcon(":/main/trimbrook-icon-32.png");
  ProgramIcon.addFile(":/main/trimbrook-icon-256.png");
  setWindowIcon(ProgramIcon);
  QFont WindowFont("Tahoma");
  WindowFont.setPixelSize(FontPixels);
  setFont(WindowFont);

  CreateActions();
  CreateMenus();
  auto* Client = new QWidget(this);
  Client->setFixedSize(ClientWidth, ToolBarHeight + TimelineHeight + ControlsHeight);
  CreateToolBar(Client);
  CreateTimeline(Client);
  auto* Panel2 = Make<QWidget>(Client, "Panel2");
  Panel2->setGeometry(0, ToolBarHeight + TimelineHeight, ClientWidth, ControlsHeight);
  CreateSegmentBox(Panel2);
  CreateOutputBox(Panel2);
  CreateInformationBox(Panel2);
  setCentralWidget(Client);
  CreateStatusBar();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  SetFocusOrder();

  FOverview = new TOverviewWorker(this);
  ConnectHandlers();
  setAcceptDrops(true);
  RunHandler([this] { LoadSettings(); });
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(TimerInterval);
  connect(Timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
  Timer1->start();
  CentreOnScreen();
}

// The overview's thread stops before the window's parts go.
TFrmMain::~TFrmMain()
{
  FOverview->Stop();
}

void TFrmMain::CreateActions()
{
  ActOpenMP3File = new QAction(OpenFolderIcon(), OpenMP3FileText, this);
  ActOpenMP3File->setObjectName("ActOpenMP3File");
  ActOpenMP3File->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  ActOpenMP3File->setToolTip(OpenMP3FileTip);

  ActSplitIntoTracks = new QAction(SplitIntoTracksIcon(), SplitIntoTracksText, this);
  ActSplitIntoTracks->setObjectName("ActSplitIntoTracks");
  ActSplitIntoTracks->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  ActSplitIntoTracks->setToolTip(SplitIntoTracksTip);
  ActSplitIntoTracks->setEnabled(false);  // until a file is open

  // Exit works from anywhere in the window, also from a focused text field.
  Exit1 = new QAction(ExitText, this);
  Exit1->setObjectName("Exit1");
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  Exit1->setShortcutContext(Qt::ApplicationShortcut);
  addAction(Exit1);

  mnuHelp = new QAction(HelpTopicIcon(), HelpTopicText, this);
  mnuHelp->setObjectName("mnuHelp");
  mnuHelp->setToolTip(HelpTopicTip);

  mnuAbout = new QAction(AboutIcon(), AboutText, this);
  mnuAbout->setObjectName("mnuAbout");
  mnuAbout->setToolTip(AboutTip);
}

void TFrmMain::CreateMenus()
{
  QMenu* File1 = menuBar()->addMenu(FileMenuText);
  File1->setObjectName("File1");
  File1->addAction(ActOpenMP3File);
  File1->addAction(ActSplitIntoTracks);
  File1->addSeparator();
  File1->addAction(Exit1);

  QMenu* Help1 = menuBar()->addMenu(HelpMenuText);
  Help1->setObjectName("Hrlp1");
  Help1->addAction(mnuHelp);
  Help1->addSeparator();
  Help1->addAction(mnuAbout);

  // The drop-down menus are windows of their own: give them the window's font.
  for (QMenu* Menu : {File1, Help1})
    Menu->setFont(font());
}

void TFrmMain::CreateToolBar(QWidget* Client)
{
  auto* ToolBar1 = Make<QToolBar>(Client, "ToolBar1");
  ToolBar1->setGeometry(0, 0, ClientWidth, ToolBarHeight);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setStyleSheet("QToolBar { border: none; padding: 1px; spacing: 0px;"
                          " background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                          " stop:0 #ffffff, stop:1 #dcdcdc); }"
                          "QToolBar::separator { width: 8px; }");
  const std::pair<QAction*, const char*> Buttons[] = {{ActOpenMP3File, "ToolButton1"},
                                                      {ActSplitIntoTracks, "ToolButton3"},
                                                      {nullptr, "ToolButton2"},
                                                      {mnuHelp, "ToolButton5"},
                                                      {mnuAbout, "ToolButton4"}};
  for (const auto& [Action, Name] : Buttons) {
    if (!Action) {
      ToolBar1->addSeparator();
      continue;
    }
    ToolBar1->addAction(Action);
    QWidget* Button = ToolBar1->widgetForAction(Action);
    Button->setObjectName(Name);
    Button->setFixedSize(ToolButtonSize, ToolButtonSize);
  }
}

void TFrmMain::CreateTimeline(QWidget* Client)
{
  auto* Panel1 = Make<QWidget>(Client, "Panel1");
  Panel1->setGeometry(0, ToolBarHeight, ClientWidth, TimelineHeight);

  // The strip is drawn at its own size from the top left corner; the panel
  // shows its left part.
  ImageBass1 = Make<QLabel>(Panel1, "ImageBass1");
  ImageBass1->setGeometry(Panel1->rect());
  ImageBass1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ImageBass1->setPixmap(WaveStrip(WaveGrey));

  // Until a file is open the timeline lies transparent over the picture and
  // takes no pointer events; then it shows the file's own overview.
  PaintBox1 = Make<TTimeline>(Panel1, "PaintBox1");
  PaintBox1->setGeometry(Panel1->rect());
  PaintBox1->setEnabled(false);

  lblHint = Make<QLabel>(Panel1, "lblHint");
  QPalette HintColours = lblHint->palette();
  HintColours.setColor(QPalette::Window, HintBackground);
  HintColours.setColor(QPalette::WindowText, HintText);
  lblHint->setPalette(HintColours);
  lblHint->setAutoFillBackground(true);
  // The pointer stays over the paint box even where the hint covers it.
  lblHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  lblHint->hide();
}

void TFrmMain::CreateSegmentBox(QWidget* Panel2)
{
  auto* GroupBox2 = Make<QGroupBox>(Panel2, "GroupBox2");
  GroupBox2->setGeometry(10, 6, 377, 69);

  btnCut = MakeButton(GroupBox2, "btnCut", SplitText, {13, 11, 75, 48});
  QFont SplitFont = font();
  SplitFont.setPixelSize(SplitFontPixels);
  SplitFont.setBold(true);
  btnCut->setFont(SplitFont);
  btnCut->setIcon(ScissorsGlyph());
  btnCut->setIconSize(QSize(24, 24));
  MakeBevel(GroupBox2, 97, 11, 48);
  btnStart = MakeButton(GroupBox2, "btnStart", "Start", {107, 11, 65, 22});
  btnEnd = MakeButton(GroupBox2, "btnEnd", "End", {107, 37, 65, 22});
  EditStart = MakeTimeEdit(GroupBox2, "EditStart", {176, 11, 57, 21});
  EditEnd = MakeTimeEdit(GroupBox2, "EditEnd", {176, 37, 57, 21});
  MakeBevel(GroupBox2, 248, 11, 48);
  btnPlay = MakeButton(GroupBox2, "btnPlay", PlayText, {258, 11, 110, 22});
  btnPlay->setIcon(PlayGlyph());
  MakeLabel(GroupBox2, "Label5", "Current:", 257, 39);
  EditCurr = MakeTimeEdit(GroupBox2, "EditCurr", {308, 37, 60, 21});
}

void TFrmMain::CreateOutputBox(QWidget* Panel2)
{
  auto* GroupBox3 = Make<QGroupBox>(Panel2, "GroupBox3");
  GroupBox3->setTitle("Output Setting");
  GroupBox3->setGeometry(10, 83, 183, 97);

  MakeLabel(GroupBox3, "Label6", "Output Directory:", 13, 21);
  edtOutputDir = Make<QLineEdit>(GroupBox3, "edtOutputDir");
  edtOutputDir->setGeometry(13, 40, 131, 21);
  edtOutputDir->setReadOnly(true);
  // A grey field tells that only the browse button changes it.
  QPalette Grey = edtOutputDir->palette();
  Grey.setColor(QPalette::Base, Grey.color(QPalette::Window));
  edtOutputDir->setPalette(Grey);
  edtOutputDir->setMouseTracking(true);
  edtOutputDir->installEventFilter(this);

  SpeedButton1 = Make<QToolButton>(GroupBox3, "SpeedButton1");
  SpeedButton1->setGeometry(148, 40, 23, 21);
  SpeedButton1->setIcon(FolderArrowGlyph());
  SpeedButton1->setFocusPolicy(Qt::NoFocus);

  chkIncludeID3 = Make<QCheckBox>(GroupBox3, "chkIncludeID3");
  chkIncludeID3->setText("Include ID3 TAG");
  // Wider than laid out where a substitute font needs it, never clipped.
  chkIncludeID3->setGeometry(13, 69, std::max(97, chkIncludeID3->sizeHint().width()), 17);
}

void TFrmMain::CreateInformationBox(QWidget* Panel2)
{
  auto* GroupBox1 = Make<QGroupBox>(Panel2, "GroupBox1");
  GroupBox1->setTitle("MP3 Information");
  GroupBox1->setGeometry(199, 83, 188, 97);
  // Only displays: nothing in it reacts to the user, yet it reads as clearly
  // as the rest of the window.
  GroupBox1->setEnabled(false);
  QPalette Readable = GroupBox1->palette();
  Readable.setColor(QPalette::Disabled, QPalette::WindowText, Readable.color(QPalette::Active, QPalette::WindowText));
  GroupBox1->setPalette(Readable);

  struct TRow {
    const char* CaptionName;
    const char* Caption;
    const char* ValueName;
    QLabel** Value;
    int Top;
  };
  const TRow Rows[] = {{"Label3", "Codec:", "lblCodec", &lblCodec, 21},
                       {"Label2", "Duration:", "lblDuration", &lblDuration, 45},
                       {"Label1", "File Size:", "lblFileSize", &lblFileSize, 70}};
  constexpr int ValueLeft = 69;
  for (const TRow& Row : Rows) {
    MakeLabel(GroupBox1, Row.CaptionName, Row.Caption, 10, Row.Top);
    // Wide enough for any value, so setting one needs no new layout.
    *Row.Value = Make<QLabel>(GroupBox1, Row.ValueName);
    (*Row.Value)
        ->setGeometry(ValueLeft, Row.Top, GroupBox1->width() - ValueLeft - 8, (*Row.Value)->sizeHint().height());
  }
}

void TFrmMain::CreateStatusBar()
{
  QStatusBar* StatusBar1 = statusBar();
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFixedHeight(StatusBarHeight);
  StatusBar1->setSizeGripEnabled(false);
  StatusPanel0 = Make<QLabel>(StatusBar1, "StatusPanel0");
  StatusPanel0->setFixedWidth(StatusPanel0Width);
  StatusBar1->addWidget(StatusPanel0);
  StatusPanel1 = Make<QLabel>(StatusBar1, "StatusPanel1");
  StatusBar1->addWidget(StatusPanel1, 1);
}

void TFrmMain::SetFocusOrder()
{
  QWidget* const Order[] = {EditCurr, btnStart, btnEnd,       EditStart,    EditEnd,
                            btnPlay,  btnCut,   edtOutputDir, chkIncludeID3};
  for (size_t I = 1; I < std::size(Order); ++I)
    setTabOrder(Order[I - 1], Order[I]);
}

void TFrmMain::ConnectHandlers()
{
  OnSignal(ActOpenMP3File, &QAction::triggered, this, [this] { ActOpenMP3FileExecute(); });
  OnSignal(ActSplitIntoTracks, &QAction::triggered, this, [this] { ActSplitIntoTracksExecute(); });
  OnSignal(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  OnSignal(mnuHelp, &QAction::triggered, this, [this] { mnuHelpClick(); });
  OnSignal(mnuAbout, &QAction::triggered, this, [this] { mnuAboutClick(); });
  OnSignal(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  OnSignal(chkIncludeID3, &QCheckBox::toggled, this, [this] { chkIncludeID3Click(); });
  OnSignal(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  OnSignal(btnEnd, &QPushButton::clicked, this, [this] { btnEndClick(); });
  OnSignal(btnPlay, &QPushButton::clicked, this, [this] { btnPlayClick(); });
  OnSignal(btnCut, &QPushButton::clicked, this, [this] { btnCutClick(); });
  for (TTimeEdit* Field : {EditStart, EditEnd, EditCurr}) {
    OnSignal(Field, &QLineEdit::textChanged, this, [this, Field] { EditStartChange(Field); });
    OnSignal(Field, &TTimeEdit::Left, this, [this, Field] { EditStartExit(Field); });
    // A file dropped on a field opens, as anywhere in the window; its path
    // is no time.
    Field->setAcceptDrops(false);
  }
  connect(PaintBox1, &TTimeline::PointerMoved, this,
          [this](int X, int Y) { RunHandler([this, X, Y] { PaintBox1MouseMove(X, Y); }); });
  OnSignal(PaintBox1, &TTimeline::PointerLeft, this, [this] { PaintBox1MouseLeave(); });
  OnSignal(PaintBox1, &TTimeline::Clicked, this, [this] { PaintBox1Click(); });
  connect(FOverview, &TOverviewWorker::Ready, this, &TFrmMain::OverviewReady);
  // Esc stands for Play/Pause, or for Split while Play is unavailable.
  auto* Escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  OnSignal(Escape, &QShortcut::activated, this, [this] { EscapePressed(); });
}

void TFrmMain::CentreOnScreen()
{
  adjustSize();
  if (const QScreen* Screen = screen())
    move(Screen->availableGeometry().center() - rect().center());
}

bool TFrmMain::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == edtOutputDir && Event->type() == QEvent::MouseMove)
    RunHandler([this] { edtOutputDirMouseMove(); });
  return QMainWindow::eventFilter(Watched, Event);
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* Event)
{
  FormDragOver(Event);
}

void TFrmMain::dragMoveEvent(QDragMoveEvent* Event)
{
  FormDragOver(Event);
}

void TFrmMain::dropEvent(QDropEvent* Event)
{
  FormDragDrop(Event);
}

// ---------------------------------------------------------------------------
// Settings, files and commands

void TFrmMain::LoadSettings()
{
  setWindowTitle(AppTitle);
  std::optional<QString> OutputDir;
  std::optional<bool> IncludeID3;
  try {
    OutputDir = SettingsStore::ReadOutputDir();
    IncludeID3 = SettingsStore::ReadIncludeID3();
  } catch (const ESettingsNotAFile& Error) {
    // Said once; the window then works with the defaults.
    ShowException(Error);
  }
  edtOutputDir->setText(OutputDir.value_or(DefaultOutputDir));
  edtOutputDir->home(false);
  // Checking the box runs its handler, which stores the value only where the
  // store does not hold it already; an unchecked box stays as it is, so no
  // default is ever written.
  chkIncludeID3->setChecked(IncludeID3.value_or(false));
}

void TFrmMain::ActOpenMP3FileExecute()
{
  // A dialog of its own each time (a kept one leaves its completion list
  // behind), opened at the file chosen last time.
  QFileDialog OpenDialog1(this);
  OpenDialog1.setNameFilter(Mp3FileFilter);
  OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  if (!FLastChosenFile.isEmpty())
    OpenDialog1.selectFile(FLastChosenFile);
  if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty())
    return;
  OpenChosenFile(OpenDialog1.selectedFiles().constFirst());
}

// What the user chose, in the dialog or elsewhere, opens, and the open
// dialog starts there next time.
void TFrmMain::OpenChosenFile(const QString& Path)
{
  FLastChosenFile = Path;
  OpenMP3File(Path);
}

void TFrmMain::OpenFileFromCommandLine(const QString& Path)
{
  QMetaObject::invokeMethod(
      this, [this, Path] { OpenChosenFile(Path); }, Qt::QueuedConnection);
}

// The track editor is a window of its own; this window stays as it is.
void TFrmMain::ActSplitIntoTracksExecute()
{
  emit SplitIntoTracks(FFileName);
}

// An MP3 file may be dropped anywhere on the window; anything else is
// refused, and the pointer shows that while it is dragged over the window.
void TFrmMain::FormDragOver(QDragMoveEvent* Event)
{
  AnswerMp3Drag(Event);
}

// Opens the dropped file as the Open command opens a chosen one: the same
// checks and messages, and the open dialog starts there next time.
void TFrmMain::FormDragDrop(QDropEvent* Event)
{
  TakeMp3Drop(Event, this, [this](const QString& Path) { OpenChosenFile(Path); });
}

void TFrmMain::OpenMP3File(const QString& Path)
{
  RunHandler([this, &Path] {
    // Analyse first: a file that fails leaves the window on the previous one.
    auto Opened = std::make_unique<TMP3>(EngineFileName(Path));
    FMP3 = std::move(Opened);
    FFileName = Path;
    setWindowTitle(QFileInfo(Path).fileName() + " - " + AppTitle);
    lblCodec->setText(FMP3->IsVBR() ? "VBR" : "CBR");
    FDuration = WholeSeconds(FMP3->Duration());
    lblDuration->setText(TimeText(FDuration));
    lblFileSize->setText(FileSizeText(FMP3->SourceSize()));
    FPlayLook = TPlayLook::Play;  // caption and glyph follow at the next tick
    btnCut->setEnabled(false);
    ResetPositionFields(true);
    ImageBass1->setPixmap(WaveStrip(WaveGreen));
    ShowFileOverview();
    PaintBox1->setEnabled(true);
    ShowWrittenFile(QString());
    FPlayer.SetAutoStart(false);
    FPlayer.SetURL(FileNameFromEngine(FMP3->FileName()));
    btnPlay->setEnabled(true);
    ActSplitIntoTracks->setEnabled(true);
  });
}

// The strip turns black at once and shows the file's sound as it becomes
// known: the exact levels kept from an earlier opening at once, else a
// sketch within moments, then the exact levels as the decoding in the
// background reaches them. The work on the previous file stops here.
void TFrmMain::ShowFileOverview()
{
  FOverview->Stop();
  if (FDuration <= 0) {
    PaintBox1->RemoveOverview();  // a file under a second: nothing to lay out
    return;
  }
  PaintBox1->ClearOverview();
  FOverview->Start(FMP3->FileName(), FMP3->Source().SampleRate(), FDuration, PaintBox1->width());
}

void TFrmMain::OverviewReady(const TOverview& Overview)
{
  PaintBox1->ShowOverview(Overview);
}

void TFrmMain::ResetPositionFields(bool Enabled)
{
  for (QWidget* Control : std::initializer_list<QWidget*>{btnStart, btnEnd, EditStart, EditEnd, EditCurr})
    Control->setEnabled(Enabled);
  EditEnd->SetTag(FDuration);
  EditEnd->setText(TimeText(FDuration));
  EditStart->SetTag(0);
  EditStart->setText(ZeroTime);
  EditCurr->SetTag(0);
  EditCurr->setText(ZeroTime);
  FCurrentPos = 0;  // last: each text change above moved it to that field's time
}

void TFrmMain::mnuHelpClick()
{
  QDesktopServices::openUrl(QUrl(AppProductPage));
}

void TFrmMain::mnuAboutClick()
{
  TFrmAbout About(this);
  About.exec();
}

void TFrmMain::Exit1Click()
{
  close();
}

void TFrmMain::SpeedButton1Click()
{
  QString Folder = edtOutputDir->text();
  if (!SelectDirectory(Folder, SelectFolderTitle) || Folder.isEmpty())
    return;
  edtOutputDir->setText(Folder);
  edtOutputDir->home(false);
  SettingsStore::WriteOutputDir(Folder);
}

void TFrmMain::chkIncludeID3Click()
{
  SettingsStore::WriteIncludeID3(chkIncludeID3->isChecked());
}

void TFrmMain::edtOutputDirMouseMove()
{
  // The field is too narrow for most paths; hovering shows the whole one.
  edtOutputDir->setToolTip(edtOutputDir->text());
}

// ---------------------------------------------------------------------------
// Timeline and time fields

void TFrmMain::EditStartChange(TTimeEdit* Field)
{
  // An emptied digit position reads as "0" at once. Writing the filled text
  // back changes the text again: that nested run finds no blanks and does
  // the rest with the same value before this one goes on.
  QString Filled = Field->TimeText();
  Filled.replace(u' ', u'0');
  if (Filled != Field->TimeText())
    Field->ReplaceTextKeepingCaret(Filled);
  Field->SetTag(Seconds(Field));
  // Whichever field changed last gives the position that Start and End copy.
  FCurrentPos = Field->Tag();
  if (Field == EditCurr)
    FCurrentFromPlayer = false;  // the timer sets it again after its own write
  PaintBox1Paint();
}

void TFrmMain::EditStartExit(TTimeEdit* Field)
{
  ClampToDuration(Field);
  PaintBox1Paint();
}

void TFrmMain::ClampToDuration(TTimeEdit* Field)
{
  if (Field->Tag() <= FDuration)
    return;
  Field->SetTag(FDuration);
  Field->setText(TimeText(FDuration));
}

void TFrmMain::btnStartClick()
{
  CopyCurrentPositionTo(EditStart);
}

void TFrmMain::btnEndClick()
{
  CopyCurrentPositionTo(EditEnd);
}

void TFrmMain::CopyCurrentPositionTo(TTimeEdit* Field)
{
  Field->SetTag(FCurrentPos);
  Field->setText(TimeText(FCurrentPos));
  PaintBox1Paint();
  btnCut->setEnabled(true);
}

// Repaints the timeline with the times the three fields show now.
void TFrmMain::PaintBox1Paint()
{
  PaintBox1->SetMarks(FDuration, Seconds(EditStart), Seconds(EditEnd), Seconds(EditCurr));
}

void TFrmMain::PaintBox1MouseMove(int X, int Y)
{
  FMouseX = X;
  FMouseY = Y;
  lblHint->show();
  lblHint->setText(TimeText(PaintBox1->TimeAt(X)));
  lblHint->adjustSize();
  // Right of the pointer where the hint fits, else ending just left of it.
  const int W = lblHint->width();
  lblHint->move(W > X ? X + 1 : X - W - 1, Y + 1);
  PaintBox1Paint();
}

void TFrmMain::PaintBox1MouseLeave()
{
  lblHint->hide();
}

void TFrmMain::PaintBox1Click()
{
  PaintBox1->MarkColumn(FMouseX);
  FCurrentPos = PaintBox1->TimeAt(FMouseX);
  EditCurr->setText(TimeText(FCurrentPos));
  EditCurr->SetTag(FCurrentPos);
  // While playing, playback jumps there; otherwise the next Play starts there.
  if (FPlayer.PlayState() == psPlaying) {
    FPlayer.Pause();
    FPlayer.SetCurrentPosition(FCurrentPos);
    FPlayer.Play();
  }
}

// ---------------------------------------------------------------------------
// Playback and status

void TFrmMain::SetPlayButtonLook(TPlayLook Look)
{
  FPlayLook = Look;
  btnPlay->setText(Look == TPlayLook::Play ? PlayText : PauseText);
  btnPlay->setIcon(Look == TPlayLook::Play ? PlayGlyph() : PauseGlyph());
}

void TFrmMain::btnPlayClick()
{
  // The look changes at the next tick, when the player reports its new state.
  // Play starts at the time the current-position field shows, also after
  // the end of the file once the user has set one there (by a click on the
  // timeline or by typing); a finished file whose field still shows where
  // it ended starts over.
  if (FPlayLook == TPlayLook::Play) {
    if (FPlayer.PlayState() == psStopped && FCurrentFromPlayer)
      FPlayer.SetCurrentPosition(0);
    else
      FPlayer.SetCurrentPosition(Seconds(EditCurr));
    FPlayer.Play();
  } else {
    FPlayer.Pause();
  }
}

void TFrmMain::Timer1Timer()
{
  RunHandler([this] {
    ShowSegmentLength();
    if (FPlayer.PlayState() == psPlaying) {
      SetPlayButtonLook(TPlayLook::Pause);
      const int32_t Position = WholeSeconds(FPlayer.CurrentPosition());
      EditCurr->setText(TimeText(Position));
      EditCurr->SetTag(Position);
      FCurrentPos = Position;
      FCurrentFromPlayer = true;
      PaintBox1Paint();
    } else {
      SetPlayButtonLook(TPlayLook::Play);
      if (FPlayer.PlayState() == psStopped)
        btnPlay->setEnabled(true);
    }
  });
}

void TFrmMain::ShowSegmentLength()
{
  if (!btnCut->isEnabled()) {
    StatusPanel1->clear();
    return;
  }
  const int32_t Length = Seconds(EditEnd) - Seconds(EditStart);
  StatusPanel1->setText(QString(SegmentLengthText).arg(Length));
}

// ---------------------------------------------------------------------------
// Split

void TFrmMain::btnCutClick()
{
  ShowWrittenFile(QString());  // until this Split has written one
  int32_t Start = Seconds(EditStart);
  int32_t End = Seconds(EditEnd);
  if (Start == End) {
    ShowErrorMessage(EqualTimesMessage);
    return;
  }
  if (End < Start)
    std::swap(Start, End);
  const QString Target = SaveSegmentUnderFreeName(Start, End);
  if (Target.isEmpty())
    return;
  ShowWrittenFile(Target);
  if (FPlayer.PlayState() == psPlaying)
    FPlayer.Pause();
  if (AskYesNo(PlayNowQuestion))
    QDesktopServices::openUrl(QUrl::fromLocalFile(Target));
}

namespace {

// The time fields hold whole seconds, so the duration they show is the
// audio's rounded down: a segment that ends at that duration ends where the
// audio ends, with its last fraction of a second, not up to a second early.
// An end a second later lies past the audio, which means its end.
bool SaveSegmentKeepingExisting(TMP3& Mp3, const std::string& Target, int32_t Start, int32_t End, int32_t ShownDuration,
                                bool IncludeTags)
{
  if (std::max(Start, End) < ShownDuration || Start == End)
    return Mp3.SaveSegment(Target, Start, End, IncludeTags, TTargetMode::KeepExisting);
  const int32_t Low = std::min(Start, End);
  return Mp3.SaveSegment(Target, Low, std::max(Low, ShownDuration) + 1, IncludeTags, TTargetMode::KeepExisting);
}

}  // namespace

QString TFrmMain::SaveSegmentUnderFreeName(int32_t Start, int32_t End)
{
  const QString Folder = edtOutputDir->text();
  const bool IncludeTags = chkIncludeID3->isChecked();
  // The engine never replaces a file: should the free name be taken between
  // the search and the write, the next free number is tried.
  for (int Number = FirstFreeOutputNumber(Folder, FFileName);;
       Number = FirstFreeOutputNumber(Folder, FFileName, Number + 1)) {
    const QString Target = OutputFileName(Folder, FFileName, Number);
    try {
      const bool Written =
          SaveSegmentKeepingExisting(*FMP3, EngineFileName(Target), Start, End, FDuration, IncludeTags);
      return Written ? Target : QString();
    } catch (const ETargetExists&) {
    }
  }
}

// The first status panel names the file the last Split wrote, its tooltip
// the full path, until the next Split or file opening.
void TFrmMain::ShowWrittenFile(const QString& Target)
{
  StatusPanel0->setText(Target.isEmpty() ? QString() : QString(WrittenFileText).arg(QFileInfo(Target).fileName()));
  StatusPanel0->setToolTip(QDir::toNativeSeparators(Target));
}

void TFrmMain::EscapePressed()
{
  if (btnPlay->isEnabled())
    btnPlay->click();
  else if (btnCut->isEnabled())
    btnCut->click();
}
