#include "FormMain.h"

#include "ErrorHandler.h"
#include "FileSizeText.h"
#include "MainPictures.h"
#include "MediaPlayer.h"
#include "OutputName.h"
#include "SettingsStore.h"
#include "TimeEdit.h"
#include "TimelineMapping.h"
#include "mp3header.h"
#include "ssSysUtils.h"
#include "uABOUT.h"
#include "uGlobal.h"
#include "uMyStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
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
// File names as the engine takes them: the bytes of the name on POSIX, UTF-8
// on Windows, where the engine turns them into the wide names it opens.
std::string EngineFileName(const QString& Path)
{
#ifdef Q_OS_WIN
  return Path.toStdString();
#else
  return QFile::encodeName(Path).toStdString();
#endif
}

QString FileNameFromEngine(const std::string& Name)
{
#ifdef Q_OS_WIN
  return QString::fromStdString(Name);
#else
  return QFile::decodeName(QByteArray::fromStdString(Name));
#endif
}

// The window's texts.
constexpr const char* FileMenuText = "&File";
constexpr const char* OpenMP3FileText = "Open MP3 File...      ";
constexpr const char* OpenMP3FileTip = "Open MP3 File (Ctrl+O)";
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

// The window's measures in pixels.
constexpr int ClientWidth = 400;
constexpr int ToolBarHeight = 27; // 25-pixel buttons with a margin of 1
constexpr int ToolButtonSize = 25;
constexpr int TimelineHeight = 54;
constexpr int ControlsHeight = 192;
constexpr int StatusBarHeight = 19;
constexpr int StatusPanel0Width = 250;
constexpr int TimerInterval = 500; // ms
constexpr int FontPixels = 11;     // Tahoma 8 pt
constexpr int SplitFontPixels = 12;

// Timeline colours.
const QColor StartEndColour(255, 0, 0);
const QColor CurrentColour(255, 255, 255);
const QColor SegmentColour(128, 0, 128);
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
  Button->setAutoDefault(false); // no button answers Enter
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

// Canvas lines include their first point and leave out their last, so a
// vertical line from y 0 to the height covers exactly the rows of the box.
// Only horizontal and vertical lines are drawn here.
void DrawLineWithoutEnd(QPainter& Painter, QPoint From, QPoint To)
{
  if (From == To)
    return;
  const QPoint Step((To.x() > From.x()) - (To.x() < From.x()), (To.y() > From.y()) - (To.y() < From.y()));
  Painter.drawLine(From, To - Step);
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
} // namespace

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

  ConnectHandlers();
  RunHandler([this] { LoadSettings(); });
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(TimerInterval);
  connect(Timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
  Timer1->start();
  CentreOnScreen();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::CreateActions()
{
  ActOpenMP3File = new QAction(OpenFolderIcon(), OpenMP3FileText, this);
  ActOpenMP3File->setObjectName("ActOpenMP3File");
  ActOpenMP3File->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  ActOpenMP3File->setToolTip(OpenMP3FileTip);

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
  const std::pair<QAction*, const char*> Buttons[] = {
      {ActOpenMP3File, "ToolButton1"}, {nullptr, "ToolButton2"}, {mnuHelp, "ToolButton5"}, {mnuAbout, "ToolButton4"}};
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

  // The paint box has no background of its own: its lines lie over the strip.
  PaintBox1 = Make<QWidget>(Panel1, "PaintBox1");
  PaintBox1->setGeometry(Panel1->rect());
  PaintBox1->setMouseTracking(true);
  PaintBox1->setEnabled(false);
  PaintBox1->installEventFilter(this);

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
    (*Row.Value)->setGeometry(ValueLeft, Row.Top, GroupBox1->width() - ValueLeft - 8, (*Row.Value)->sizeHint().height());
  }
}

void TFrmMain::CreateStatusBar()
{
  QStatusBar* StatusBar1 = statusBar();
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFixedHeight(StatusBarHeight);
  StatusBar1->setSizeGripEnabled(false);
  auto* StatusPanel0 = Make<QLabel>(StatusBar1, "StatusPanel0");
  StatusPanel0->setFixedWidth(StatusPanel0Width);
  StatusBar1->addWidget(StatusPanel0);
  StatusPanel1 = Make<QLabel>(StatusBar1, "StatusPanel1");
  StatusBar1->addWidget(StatusPanel1, 1);
}

void TFrmMain::SetFocusOrder()
{
  QWidget* const Order[] = {EditCurr, btnStart, btnEnd, EditStart, EditEnd, btnPlay, btnCut, edtOutputDir, chkIncludeID3};
  for (size_t I = 1; I < std::size(Order); ++I)
    setTabOrder(Order[I - 1], Order[I]);
}

void TFrmMain::ConnectHandlers()
{
  OnSignal(ActOpenMP3File, &QAction::triggered, this, [this] { ActOpenMP3FileExecute(); });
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
  }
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
  if (Watched == PaintBox1 && Event->type() == QEvent::Paint) {
    RunHandler([this] { PaintBox1Paint(); });
    return true;
  }
  // Until a file is open the timeline takes no pointer events at all.
  if (Watched == PaintBox1 && PaintBox1->isEnabled()) {
    switch (Event->type()) {
    // Pressing is a pointer position too: a pointer that jumped onto the
    // strip (a tablet, a remote desktop) clicks where it is, not where it
    // last moved.
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove: {
      const QPoint At = static_cast<QSinglePointEvent*>(Event)->position().toPoint();
      RunHandler([this, At] { PaintBox1MouseMove(At.x(), At.y()); });
      break;
    }
    case QEvent::Leave:
      RunHandler([this] { PaintBox1MouseLeave(); });
      break;
    case QEvent::MouseButtonRelease: {
      const auto* Mouse = static_cast<QMouseEvent*>(Event);
      if (Mouse->button() == Qt::LeftButton && PaintBox1->rect().contains(Mouse->position().toPoint()))
        RunHandler([this] { PaintBox1Click(); });
      break;
    }
    default:
      break;
    }
  } else if (Watched == edtOutputDir && Event->type() == QEvent::MouseMove) {
    RunHandler([this] { edtOutputDirMouseMove(); });
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Settings, files and commands

void TFrmMain::LoadSettings()
{
  setWindowTitle(AppTitle);
  edtOutputDir->setText(SettingsStore::ReadOutputDir().value_or(DefaultOutputDir));
  edtOutputDir->home(false);
  // Checking the box stores the same value again through its handler; an
  // unchecked box stays as it is, so no default is ever written.
  chkIncludeID3->setChecked(SettingsStore::ReadIncludeID3().value_or(false));
}

void TFrmMain::ActOpenMP3FileExecute()
{
  // A dialog of its own each time (a kept one leaves its completion list
  // behind), opened at the file chosen last time.
  QFileDialog OpenDialog1(this);
  OpenDialog1.setNameFilter(Mp3FileFilter);
  OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1.setFileMode(QFileDialog::AnyFile); // a typed name need not exist
  if (!FLastChosenFile.isEmpty())
    OpenDialog1.selectFile(FLastChosenFile);
  if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty())
    return;
  FLastChosenFile = OpenDialog1.selectedFiles().constFirst();
  OpenMP3File(FLastChosenFile);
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
    FPlayLook = TPlayLook::Play; // caption and glyph follow at the next tick
    btnCut->setEnabled(false);
    ResetPositionFields(true);
    ImageBass1->setPixmap(WaveStrip(WaveGreen));
    PaintBox1->setEnabled(true);
    FPlayer.SetAutoStart(false);
    FPlayer.SetURL(FileNameFromEngine(FMP3->FileName()));
    btnPlay->setEnabled(true);
  });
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
  FCurrentPos = 0; // last: each text change above moved it to that field's time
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
  PaintBox1->update();
}

void TFrmMain::EditStartExit(TTimeEdit* Field)
{
  ClampToDuration(Field);
  PaintBox1->update();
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
  PaintBox1->update();
  btnCut->setEnabled(true);
}

void TFrmMain::PaintBox1Paint()
{
  QPainter Painter(PaintBox1);
  const int W = PaintBox1->width();
  const int H = PaintBox1->height();
  if (FClickMarkX) {
    Painter.setPen(CurrentColour);
    DrawLineWithoutEnd(Painter, {*FClickMarkX, 0}, {*FClickMarkX, H});
    FClickMarkX.reset();
  }
  if (FDuration <= 0)
    return;
  const int Xs = PixelOfTime(Seconds(EditStart), FDuration, W);
  const int Xe = PixelOfTime(Seconds(EditEnd), FDuration, W);
  const int Xc = PixelOfTime(Seconds(EditCurr), FDuration, W);
  Painter.setPen(StartEndColour);
  DrawLineWithoutEnd(Painter, {Xs, 0}, {Xs, H});
  DrawLineWithoutEnd(Painter, {Xe, 0}, {Xe, H});
  Painter.setPen(CurrentColour);
  DrawLineWithoutEnd(Painter, {Xc, 0}, {Xc, H});
  // The band between start and end, drawn from start to end also when the
  // end lies before the start.
  Painter.setPen(SegmentColour);
  const int Middle = H / 2;
  for (int Y : {Middle, Middle - 1, Middle + 1})
    DrawLineWithoutEnd(Painter, {Xs, Y}, {Xe, Y});
}

void TFrmMain::PaintBox1MouseMove(int X, int Y)
{
  FMouseX = X;
  FMouseY = Y;
  lblHint->show();
  lblHint->setText(TimeText(TimeAtPixel(X, PaintBox1->width(), FDuration)));
  lblHint->adjustSize();
  // Right of the pointer where the hint fits, else ending just left of it.
  const int W = lblHint->width();
  lblHint->move(W > X ? X + 1 : X - W - 1, Y + 1);
  PaintBox1->update();
}

void TFrmMain::PaintBox1MouseLeave()
{
  lblHint->hide();
}

void TFrmMain::PaintBox1Click()
{
  FClickMarkX = FMouseX;
  PaintBox1->update();
  FCurrentPos = TimeAtPixel(FMouseX, PaintBox1->width(), FDuration);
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
  if (FPlayLook == TPlayLook::Play) {
    if (FPlayer.PlayState() == psStopped)
      FPlayer.SetCurrentPosition(0); // a finished or stopped file starts over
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
      PaintBox1->update();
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
  if (FPlayer.PlayState() == psPlaying)
    FPlayer.Pause();
  if (AskYesNo(PlayNowQuestion))
    QDesktopServices::openUrl(QUrl::fromLocalFile(Target));
}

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
      const bool Written = FMP3->SaveSegment(EngineFileName(Target), Start, End, IncludeTags,
                                             TTargetMode::KeepExisting);
      return Written ? Target : QString();
    } catch (const ETargetExists&) {
    }
  }
}

void TFrmMain::EscapePressed()
{
  if (btnPlay->isEnabled())
    btnPlay->click();
  else if (btnCut->isEnabled())
    btnCut->click();
}
