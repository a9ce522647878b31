// The real main window, driven as a user drives it: real MP3 files made by
// lame, real settings in a temporary folder, real message boxes answered as
// they come up. Only the media player is a fake here, so that state sequences
// are exact; tst_playback drives the real one.
#include "Application.h"
#include "CommandLine.h"
#include "ErrorHandler.h"
#include "FakeMediaPlayer.h"
#include "FormMain.h"
#include "OverviewWorker.h"
#include "TimeEdit.h"
#include "Timeline.h"
#include "WindowLevels.h"
#include "WindowTestSupport.h"
#include "uABOUT.h"
#include "uGlobal.h"

#include <QCheckBox>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <memory>
#include <sys/stat.h>

namespace {
const QColor Red(255, 0, 0);
const QColor White(255, 255, 255);
const QColor Purple(128, 0, 128);
const QColor Green(0, 255, 0);
const QColor SilenceBand(24, 40, 96);

QSettings StoredSettings()
{
  return QSettings(AppSettingsOrganization, AppSettingsApplication);
}

QString StoreFile()
{
  return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Varnholt/Trimbrook.conf");
}

// What the window says of a file that is no MP3.
QString NoAudioMessage(const QString& Path)
{
  return QString("Stream read error: \"%1\" holds no MPEG audio.").arg(Path);
}

// The tone bursts of tests/levels/make-bursts.sh: 40 s, so the 400-pixel
// strip shows 10 columns a second.
const QString BurstsFile = TRIMBROOK_BURSTS_DIR "/bursts_cbr.mp3";
enum class TColumn { Loud, Quiet, Silent };
struct TColumnStretch {
  int First;
  int End;
  TColumn Level;
};
const TColumnStretch BurstColumns[] = {
    {0, 100, TColumn::Loud},   {100, 150, TColumn::Silent}, {150, 250, TColumn::Quiet}, {250, 270, TColumn::Silent},
    {270, 300, TColumn::Loud}, {300, 305, TColumn::Silent}, {305, 400, TColumn::Loud},
};

// How tall the strip draws column X: the level lines of a loud tone (-6 dBFS)
// reach row 8, those of the quiet one (-30 dBFS) row 20 but not row 8.
TColumn ColumnAt(const QImage& Strip, int X)
{
  if (Strip.pixelColor(X, 8) == Green)
    return TColumn::Loud;
  return Strip.pixelColor(X, 20) == Green ? TColumn::Quiet : TColumn::Silent;
}

// Columns whose level differs from the bursts' (the first column holds the
// start and current lines; a column next to a change may go either way).
QList<int> ColumnsUnlikeBursts(const QImage& Strip, int Margin)
{
  QList<int> Unlike;
  for (const TColumnStretch& Stretch : BurstColumns)
    for (int X = std::max(Stretch.First + Margin, 1); X < Stretch.End - Margin; ++X)
      if (ColumnAt(Strip, X) != Stretch.Level)
        Unlike << X;
  return Unlike;
}

// A drag of the given files over the window, and its drop.
std::unique_ptr<QMimeData> Carrying(const QStringList& Files)
{
  auto Data = std::make_unique<QMimeData>();
  QList<QUrl> Urls;
  for (const QString& File : Files)
    Urls << QUrl::fromLocalFile(File);
  Data->setUrls(Urls);
  return Data;
}

// Moves a drag carrying Data into Window and over it, as the platform does;
// whether the window would take it there.
bool DragOver(QWidget* Window, const QMimeData* Data)
{
  QDragEnterEvent Enter(QPoint(200, 150), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window, &Enter);
  QDragMoveEvent Move(QPoint(210, 160), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Window, &Move);
  return Enter.isAccepted() && Move.isAccepted();
}
}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void startsEmptyWithDefaultSettings();
  void loadsStoredSettings();
  void storesTagSettingOnEveryChange();
  void opensFileAndResetsFields();
  void failingOpenKeepsPreviousFile();
  void blankDigitsReadAsZero();
  void typedTimesCountAsTypedAndClampOnLeaving();
  void startAndEndCopyLastChangedTime();
  void statusShowsSegmentLength();
  void splitNumbersFilesAndFillsGaps();
  void splitCarriesTagsOnRequest();
  void splitToTheShownEndKeepsTheLastFraction();
  void splitRefusesEqualTimes();
  void splitNeverReplacesAFile();
  void failedSplitLeavesNoFile();
  void splitPausesPlayingPlayer();
  void timerFollowsPlayer();
  void playButtonActsOnLook();
  void timelinePaintsSegment();
  void timelineHoverAndClick();
  void overviewShowsTheFilesSound();
  void overviewOfAnotherFileStopsTheWorkOnTheFirst();
  void overviewOfAFileOpenedAgainIsExactAtOnce();
  void droppedMp3FilesOpen();
  void opensTheFileNamedOnItsCommandLine();
  void droppedFileThatIsNoMp3IsReportedAfterTheDrop_data();
  void droppedFileThatIsNoMp3IsReportedAfterTheDrop();
  void playAfterTheEndStartsAtTheChosenTime();
  void settingsThatAreNoFileAreReportedAndDefaultsUsed();
  void keys();
  void splitIntoTracksAsksForTheEditorOnTheOpenFile();
  void errorHandlerShowsEscapedExceptions();
  void helpAndAbout();

private:
  void CreateWindow();
  void OpenSong(const QString& Path);
  void Type(TTimeEdit* Field, const QString& Digits);
  void Tick();
  QStringList OutputFiles() const;
  QImage Timeline() const;
  bool WaitForExactOverview();
  bool Drag(const QStringList& Files);
  bool LetGo(const QStringList& Files);
  void Drop(const QStringList& Files);

  template <class Widget>
  Widget* Find(const char* Name) const
  {
    auto* Found = FWindow->findChild<Widget*>(Name);
    if (!Found)
      qFatal("no control %s", Name);
    return Found;
  }
  TTimeEdit* Edit(const char* Name) const { return Find<TTimeEdit>(Name); }
  QPushButton* Button(const char* Name) const { return Find<QPushButton>(Name); }

  QTemporaryDir FFixtures;
  QString FSong;     // 10.5 s, CBR 128 kbit/s, with ID3v2 and ID3v1 tags
  QString FVbrSong;  // 10 s, VBR
  std::unique_ptr<QTemporaryDir> FOutput;
  TUrlRecorder FUrls;
  std::unique_ptr<TMessageBoxAnswerer> FBoxes;
  std::unique_ptr<TFakeMediaPlayer> FPlayer;
  std::unique_ptr<TFrmMain> FWindow;
};

void TestMainWindow::initTestCase()
{
  QVERIFY(FFixtures.isValid());
  FSong = FFixtures.filePath("song.mp3");
  FVbrSong = FFixtures.filePath("vbr.mp3");
  QCOMPARE(MakeMp3(FSong, 10.5, "-b 128 --tt Song --ta Tester --add-id3v2"), QString());
  QCOMPARE(MakeMp3(FVbrSong, 10, "-V 4"), QString());
  QDesktopServices::setUrlHandler("file", &FUrls, "Open");
  QDesktopServices::setUrlHandler("https", &FUrls, "Open");
}

void TestMainWindow::cleanupTestCase()
{
  QDesktopServices::unsetUrlHandler("file");
  QDesktopServices::unsetUrlHandler("https");
}

void TestMainWindow::init()
{
  StoredSettings().clear();
  // Each test opens its files as for the first time.
  QDir(QString::fromStdString(WindowLevelCache().Folder())).removeRecursively();
  FOutput = std::make_unique<QTemporaryDir>();
  FUrls.Opened.clear();
  FBoxes = std::make_unique<TMessageBoxAnswerer>();
  FPlayer = std::make_unique<TFakeMediaPlayer>();
}

void TestMainWindow::cleanup()
{
  FWindow.reset();
  FBoxes.reset();
}

void TestMainWindow::CreateWindow()
{
  FWindow = std::make_unique<TFrmMain>(*FPlayer);
  // The tests tick by hand, so that the fake player's answers come in order.
  Find<QTimer>("Timer1")->stop();
  FWindow->show();
  QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
}

void TestMainWindow::OpenSong(const QString& Path)
{
  FWindow->OpenMP3File(Path);
  FPlayer->Calls.clear();
}

// Types digits from the field's first position on, as a user does after Home.
void TestMainWindow::Type(TTimeEdit* Field, const QString& Digits)
{
  Field->setFocus();
  Field->home(false);
  QTest::keyClicks(Field, Digits);
}

void TestMainWindow::Tick()
{
  QVERIFY(QMetaObject::invokeMethod(FWindow.get(), "Timer1Timer"));
}

QStringList TestMainWindow::OutputFiles() const
{
  return QDir(FOutput->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QImage TestMainWindow::Timeline() const
{
  return Find<QWidget>("Panel1")->grab().toImage();
}

// Whether the strip came to show the exact overview (within 20 s).
bool TestMainWindow::WaitForExactOverview()
{
  auto* Strip = Find<TTimeline>("PaintBox1");
  return QTest::qWaitFor([Strip] { return Strip->Overview() && Strip->Overview()->Exact; }, 20000);
}

// Whether the window accepts the drag of Files while it is over the window.
bool TestMainWindow::Drag(const QStringList& Files)
{
  return DragOver(FWindow.get(), Carrying(Files).get());
}

// A drag of Files that enters the window and is let go there; whether the
// window took the drop. The drag's data is gone once the drop has returned,
// as when the platform ends a real drag.
bool TestMainWindow::LetGo(const QStringList& Files)
{
  const auto Data = Carrying(Files);
  DragOver(FWindow.get(), Data.get());
  QDropEvent Dropped(QPointF(210, 160), Qt::CopyAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FWindow.get(), &Dropped);
  return Dropped.isAccepted();
}

// A drop and what the window does about it once the drop has returned.
void TestMainWindow::Drop(const QStringList& Files)
{
  LetGo(Files);
  QCoreApplication::sendPostedEvents(FWindow.get(), QEvent::MetaCall);
}

// ---------------------------------------------------------------------------

void TestMainWindow::startsEmptyWithDefaultSettings()
{
  CreateWindow();
  QCOMPARE(FWindow->windowTitle(), QString("Varnholt Trimbrook"));
  QCOMPARE(Find<QLineEdit>("edtOutputDir")->text(), DefaultOutputDir);
  QVERIFY(!Find<QCheckBox>("chkIncludeID3")->isChecked());
  for (const char* Name : {"btnCut", "btnStart", "btnEnd", "btnPlay"})
    QVERIFY2(!Button(Name)->isEnabled(), Name);
  for (const char* Name : {"EditStart", "EditEnd", "EditCurr"}) {
    QVERIFY2(!Edit(Name)->isEnabled(), Name);
    QCOMPARE(Edit(Name)->TimeText(), QString("00:00:00"));
  }
  QVERIFY(!Find<QWidget>("PaintBox1")->isEnabled());
  QCOMPARE(Find<QLabel>("lblCodec")->text(), QString());
  // Defaults are shown, never written.
  QCOMPARE(StoredSettings().allKeys(), QStringList());

  // The client area below the menu bar is 400 x 292 and the window is fixed.
  QCOMPARE(FWindow->centralWidget()->size(), QSize(400, 27 + 54 + 192));
  QCOMPARE(FWindow->statusBar()->height(), 19);
  QCOMPARE(FWindow->height() - FWindow->menuBar()->height(), 292);
  QCOMPARE(FWindow->minimumSize(), FWindow->maximumSize());
  QCOMPARE(Find<QWidget>("Panel1")->size(), QSize(400, 54));
  QCOMPARE(Find<QWidget>("ToolButton1")->size(), QSize(25, 25));
  QCOMPARE(Find<QAction>("ActOpenMP3File")->shortcut(), QKeySequence("Ctrl+O"));
  QCOMPARE(Find<QAction>("ActOpenMP3File")->text(), QString("Open MP3 File...      "));
  QCOMPARE(Find<QAction>("mnuHelp")->text(), QString("Help topic            "));
  QCOMPARE(Find<QWidget>("ToolButton1")->toolTip(), QString("Open MP3 File (Ctrl+O)"));
  QCOMPARE(Button("btnCut")->font().pixelSize(), 12);
  QVERIFY(Button("btnCut")->font().bold());
  QCOMPARE(Button("btnStart")->font().pixelSize(), 11);
  const char* FocusOrder[] = {"EditCurr", "btnStart", "btnEnd",       "EditStart",    "EditEnd",
                              "btnPlay",  "btnCut",   "edtOutputDir", "chkIncludeID3"};
  auto NextTabStop = [](QWidget* Widget) {
    do
      Widget = Widget->nextInFocusChain();
    while (!(Widget->focusPolicy() & Qt::TabFocus));
    return Widget;
  };
  for (size_t I = 1; I < std::size(FocusOrder); ++I)
    QCOMPARE(NextTabStop(Find<QWidget>(FocusOrder[I - 1]))->objectName(), QString(FocusOrder[I]));
  // A player that reports stopped enables Play even before a file is open.
  FPlayer->State = psStopped;
  Tick();
  QVERIFY(Button("btnPlay")->isEnabled());
}

void TestMainWindow::loadsStoredSettings()
{
  StoredSettings().setValue("OutputDir", QString());
  StoredSettings().setValue("IncludeID3", 2);
  CreateWindow();
  // A stored empty folder stays empty; any non-zero flag checks the box.
  QCOMPARE(Find<QLineEdit>("edtOutputDir")->text(), QString());
  QVERIFY(Find<QCheckBox>("chkIncludeID3")->isChecked());
  // Ticking the box on loading stores nothing: the store already says so.
  // (A store the user made read-only would otherwise fail at every start.)
  QCOMPARE(StoredSettings().value("IncludeID3").toInt(), 2);
  QVERIFY(FBoxes->Shown.empty());
}

void TestMainWindow::storesTagSettingOnEveryChange()
{
  CreateWindow();
  auto* Box = Find<QCheckBox>("chkIncludeID3");
  QTest::mouseClick(Box, Qt::LeftButton);
  QCOMPARE(StoredSettings().value("IncludeID3").toInt(), 1);
  QTest::mouseClick(Box, Qt::LeftButton);
  QCOMPARE(StoredSettings().value("IncludeID3").toInt(), 0);
  QVERIFY(!StoredSettings().contains("OutputDir"));
}

void TestMainWindow::opensFileAndResetsFields()
{
  CreateWindow();
  FWindow->OpenMP3File(FSong);
  QVERIFY(FBoxes->Shown.empty());
  QCOMPARE(FWindow->windowTitle(), QString("song.mp3 - Varnholt Trimbrook"));
  QCOMPARE(Find<QLabel>("lblCodec")->text(), QString("CBR"));
  QCOMPARE(Find<QLabel>("lblDuration")->text(), QString("00:00:10"));
  QCOMPARE(Find<QLabel>("lblFileSize")->text(), QString("0.16M"));  // about 168 000 bytes
  QCOMPARE(Edit("EditStart")->TimeText(), QString("00:00:00"));
  QCOMPARE(Edit("EditEnd")->TimeText(), QString("00:00:10"));
  QCOMPARE(Edit("EditEnd")->Tag(), 10);
  QCOMPARE(Edit("EditCurr")->TimeText(), QString("00:00:00"));
  for (const char* Name : {"btnStart", "btnEnd", "btnPlay"})
    QVERIFY2(Button(Name)->isEnabled(), Name);
  QVERIFY(!Button("btnCut")->isEnabled());
  QVERIFY(Find<QWidget>("PaintBox1")->isEnabled());
  // The player gets the file without starting it.
  QCOMPARE(FPlayer->Actions(), QStringList({"SetAutoStart(false)", "SetURL(" + FSong + ")"}));
  // The strip turns green.
  QCOMPARE(Find<QLabel>("ImageBass1")->pixmap().toImage().pixelColor(0, 27).green(), 255);

  // A second file starts afresh, also after Start made Split available.
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
  QVERIFY(Button("btnCut")->isEnabled());
  FWindow->OpenMP3File(FVbrSong);
  QCOMPARE(FWindow->windowTitle(), QString("vbr.mp3 - Varnholt Trimbrook"));
  QCOMPARE(Find<QLabel>("lblCodec")->text(), QString("VBR"));
  QVERIFY(!Button("btnCut")->isEnabled());
}

void TestMainWindow::failingOpenKeepsPreviousFile()
{
  const QString Junk = FFixtures.filePath("junk.mp3");
  {
    QFile File(Junk);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(QByteArray(1000, 'x'));
  }
  StoredSettings().setValue("OutputDir", FOutput->path() + "/");
  CreateWindow();
  OpenSong(FSong);
  QTest::mouseClick(Button("btnEnd"), Qt::LeftButton);

  FWindow->OpenMP3File(FFixtures.filePath("missing.mp3"));
  FWindow->OpenMP3File(Junk);
  QCOMPARE(FBoxes->Shown.size(), size_t(2));
  for (const auto& Box : FBoxes->Shown) {
    QCOMPARE(Box.Title, ErrorCaption());
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }
  QVERIFY2(FBoxes->Shown[0].Text.startsWith("Cannot open file"), qPrintable(FBoxes->Shown[0].Text));
  QCOMPARE(FBoxes->Shown[1].Text, NoAudioMessage(Junk));

  QCOMPARE(FWindow->windowTitle(), QString("song.mp3 - Varnholt Trimbrook"));
  QCOMPARE(Find<QLabel>("lblDuration")->text(), QString("00:00:10"));
  QVERIFY(Button("btnCut")->isEnabled());
  QVERIFY(FPlayer->Actions().isEmpty());
  // Split still cuts the earlier file under its own name.
  Type(Edit("EditStart"), "000002");
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(OutputFiles(), QStringList({"song(1).mp3"}));
}

void TestMainWindow::blankDigitsReadAsZero()
{
  CreateWindow();
  OpenSong(FSong);
  TTimeEdit* Start = Edit("EditStart");

  // Clearing the field and typing one digit: the other positions read 0,
  // not shifted into the wrong fields.
  Start->setFocus();
  Start->selectAll();
  QTest::keyClicks(Start, "1");
  QCOMPARE(Start->TimeText(), QString("10:00:00"));
  QCOMPARE(Start->Tag(), 36000);

  // Deleting one digit shows 0 in its place at once.
  TTimeEdit* End = Edit("EditEnd");
  End->setFocus();
  End->setCursorPosition(6);
  QTest::keyClick(End, Qt::Key_Delete);
  QCOMPARE(End->TimeText(), QString("00:00:00"));
  QCOMPARE(End->Tag(), 0);
  QVERIFY(FBoxes->Shown.empty());
}

void TestMainWindow::typedTimesCountAsTypedAndClampOnLeaving()
{
  CreateWindow();
  OpenSong(FSong);
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);  // makes Split available
  TTimeEdit* Start = Edit("EditStart");
  Type(Edit("EditEnd"), "000003");
  Type(Start, "007500");
  QCOMPARE(Start->TimeText(), QString("00:75:00"));
  QCOMPARE(Start->Tag(), 4500);
  // The status follows the typed text until the field is left.
  Tick();
  QCOMPARE(Find<QLabel>("StatusPanel1")->text(), QString("output: -4497 seconds"));

  // Leaving pulls it back to the duration, and the position follows.
  QTest::keyClick(Start, Qt::Key_Tab);
  QCOMPARE(Start->TimeText(), QString("00:00:10"));
  QCOMPARE(Start->Tag(), 10);
  QTest::mouseClick(Button("btnEnd"), Qt::LeftButton);
  QCOMPARE(Edit("EditEnd")->TimeText(), QString("00:00:10"));

  // A value equal to the duration stays.
  TTimeEdit* Current = Edit("EditCurr");
  Type(Current, "000010");
  QTest::keyClick(Current, Qt::Key_Tab);
  QCOMPARE(Current->TimeText(), QString("00:00:10"));
}

void TestMainWindow::startAndEndCopyLastChangedTime()
{
  CreateWindow();
  OpenSong(FSong);
  Type(Edit("EditStart"), "000004");
  QTest::mouseClick(Button("btnEnd"), Qt::LeftButton);
  QCOMPARE(Edit("EditEnd")->TimeText(), QString("00:00:04"));
  QCOMPARE(Edit("EditEnd")->Tag(), 4);
  Type(Edit("EditCurr"), "000007");
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
  QCOMPARE(Edit("EditStart")->TimeText(), QString("00:00:07"));
}

void TestMainWindow::statusShowsSegmentLength()
{
  CreateWindow();
  OpenSong(FSong);
  auto* Status = Find<QLabel>("StatusPanel1");
  Tick();
  QCOMPARE(Status->text(), QString());  // Split is not available yet
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
  Tick();
  QCOMPARE(Status->text(), QString("output: 10 seconds"));
  Type(Edit("EditStart"), "000008");
  Type(Edit("EditEnd"), "000003");
  Tick();
  QCOMPARE(Status->text(), QString("output: -5 seconds"));
  FWindow->OpenMP3File(FSong);
  Tick();
  QCOMPARE(Status->text(), QString());
}

void TestMainWindow::splitNumbersFilesAndFillsGaps()
{
  // A folder text without a separator still gets the file inside the folder.
  StoredSettings().setValue("OutputDir", FOutput->path());
  CreateWindow();
  OpenSong(FSong);
  Type(Edit("EditStart"), "000002");
  Type(Edit("EditEnd"), "000006");
  QTest::mouseClick(Button("btnEnd"), Qt::LeftButton);

  auto* Written = Find<QLabel>("StatusPanel0");
  QCOMPARE(Written->text(), QString());
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(OutputFiles(), QStringList({"song(1).mp3", "song(2).mp3"}));
  // The first status panel names the file the last Split wrote.
  QCOMPARE(Written->text(), QString("song(2).mp3 written"));
  QCOMPARE(Written->toolTip(), FOutput->filePath("song(2).mp3"));
  QVERIFY(QFile::remove(FOutput->filePath("song(1).mp3")));
  FBoxes->Answer = QMessageBox::Yes;
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(OutputFiles(), QStringList({"song(1).mp3", "song(2).mp3"}));

  // Each Split asked whether to play; only the Yes opened the new file.
  QCOMPARE(FBoxes->Shown.size(), size_t(3));
  const auto& Question = FBoxes->Shown.back();
  QCOMPARE(Question.Title, QString("Information"));
  QCOMPARE(Question.Text, QString("Splitting completed, do you want to play it now?"));
  QCOMPARE(Question.Icon, QMessageBox::Information);
  QCOMPARE(Question.Buttons, QMessageBox::Yes | QMessageBox::No);
  QCOMPARE(Question.Default, QMessageBox::Yes);
  QCOMPARE(FUrls.Opened, QList<QUrl>({QUrl::fromLocalFile(FOutput->filePath("song(1).mp3"))}));

  for (const QString& Name : OutputFiles()) {
    QCOMPARE(DecoderComplaints(FOutput->filePath(Name)), QString());
    // About four seconds of a 16 kB/s stream, whatever frame rounding adds.
    QVERIFY2(qAbs(QFileInfo(FOutput->filePath(Name)).size() - 4 * 16000) < 2 * 16000, qPrintable(Name));
  }
  // Split changes nothing else in the window.
  QVERIFY(Button("btnCut")->isEnabled());
  QCOMPARE(Edit("EditStart")->TimeText(), QString("00:00:02"));
  QCOMPARE(Written->text(), QString("song(1).mp3 written"));
  // A Split that writes nothing, and opening a file, clear the note.
  Type(Edit("EditEnd"), "000002");
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(Written->text(), QString());
  Type(Edit("EditEnd"), "000004");
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(Written->text(), QString("song(3).mp3 written"));
  FWindow->OpenMP3File(FSong);
  QCOMPARE(Written->text(), QString());
  QCOMPARE(Written->toolTip(), QString());
}

// The End field holds whole seconds: a file of 10.6 s shows 00:00:10, and a
// Split to that end takes the audio to its real end, not 0.6 s less.
void TestMainWindow::splitToTheShownEndKeepsTheLastFraction()
{
  const QString Odd = FFixtures.filePath("odd.mp3");
  QCOMPARE(MakeMp3(Odd, 10.6, "-b 128"), QString());
  StoredSettings().setValue("OutputDir", FOutput->path() + "/");
  CreateWindow();
  OpenSong(Odd);
  QCOMPARE(Edit("EditEnd")->TimeText(), QString("00:00:10"));
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);  // makes Split available
  Type(Edit("EditStart"), "000005");
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  const QString Samples =
      RunShell("ffmpeg -v error -i " + Quoted(FOutput->filePath("odd(1).mp3")) + " -ac 1 -f s16le - | wc -c");
  QCOMPARE(Samples.trimmed().toLongLong() / 2, 56LL * 44100 / 10);
}

void TestMainWindow::splitCarriesTagsOnRequest()
{
  StoredSettings().setValue("OutputDir", FOutput->path() + "/");
  CreateWindow();
  OpenSong(FSong);
  QTest::mouseClick(Button("btnEnd"), Qt::LeftButton);  // end 0, start 0
  Type(Edit("EditStart"), "000005");
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);  // without tags
  QTest::mouseClick(Find<QCheckBox>("chkIncludeID3"), Qt::LeftButton);
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);  // with tags

  auto Bytes = [this](const QString& Name) {
    QFile File(FOutput->filePath(Name));
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  };
  const QByteArray Plain = Bytes("song(1).mp3");
  const QByteArray Tagged = Bytes("song(2).mp3");
  QVERIFY(!Plain.startsWith("ID3"));
  QVERIFY(Plain.mid(Plain.size() - 128, 3) != "TAG");
  QVERIFY(Tagged.startsWith("ID3"));
  QCOMPARE(Tagged.mid(Tagged.size() - 128, 3), QByteArray("TAG"));
  for (const QString& Name : OutputFiles())
    QCOMPARE(DecoderComplaints(FOutput->filePath(Name)), QString());
}

void TestMainWindow::splitRefusesEqualTimes()
{
  StoredSettings().setValue("OutputDir", FOutput->path() + "/");
  CreateWindow();
  OpenSong(FSong);
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
  QTest::mouseClick(Button("btnEnd"), Qt::LeftButton);
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QCOMPARE(FBoxes->Shown[0].Title, QString("Error"));
  QCOMPARE(FBoxes->Shown[0].Text, QString("Start time equals to end time!"));
  QCOMPARE(FBoxes->Shown[0].Icon, QMessageBox::Critical);
  QCOMPARE(FBoxes->Shown[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(OutputFiles(), QStringList());
}

void TestMainWindow::splitNeverReplacesAFile()
{
  // A dangling link is a name that the existence test does not see but that
  // is taken all the same: the same as a file appearing between the test
  // and the write. Split must take the next number and leave the link alone.
  StoredSettings().setValue("OutputDir", FOutput->path() + "/");
  const QString Taken = FOutput->filePath("song(1).mp3");
  QVERIFY(QFile::link(FOutput->filePath("nowhere"), Taken));
  CreateWindow();
  OpenSong(FSong);
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
  Type(Edit("EditEnd"), "000003");
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(OutputFiles(), QStringList({"song(1).mp3", "song(2).mp3"}));
  QCOMPARE(QFileInfo(Taken).symLinkTarget(), FOutput->filePath("nowhere"));
  QCOMPARE(DecoderComplaints(FOutput->filePath("song(2).mp3")), QString());
  QCOMPARE(FBoxes->Shown.size(), size_t(1));  // only the question
}

void TestMainWindow::failedSplitLeavesNoFile()
{
  // The source loses its second half after it was opened: the copy fails
  // part-way, and no partial segment may be left behind.
  const QString Shrinking = FFixtures.filePath("shrinking.mp3");
  QVERIFY(QFile::copy(FSong, Shrinking));
  StoredSettings().setValue("OutputDir", FOutput->path() + "/");
  CreateWindow();
  OpenSong(Shrinking);
  const qint64 Size = QFileInfo(Shrinking).size();
  QVERIFY(QFile::resize(Shrinking, Size / 2));
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);  // 0 to 10 s
  FPlayer->State = psPlaying;
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QCOMPARE(FBoxes->Shown[0].Title, ErrorCaption());
  QCOMPARE(FBoxes->Shown[0].Text, QString("Stream read error: \"%1\" ends unexpectedly at byte %2 "
                                          "(it had %3 bytes when opened)")
                                      .arg(Shrinking)
                                      .arg(Size / 2)
                                      .arg(Size));
  QCOMPARE(OutputFiles(), QStringList());
  // The failed Split stopped before pausing the player or asking anything.
  QVERIFY(!FPlayer->Actions().contains("Pause"));
}

void TestMainWindow::splitPausesPlayingPlayer()
{
  StoredSettings().setValue("OutputDir", FOutput->path() + "/");
  CreateWindow();
  OpenSong(FSong);
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
  FPlayer->State = psPaused;
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(FPlayer->Actions(), QStringList());
  FPlayer->State = psPlaying;
  QTest::mouseClick(Button("btnCut"), Qt::LeftButton);
  QCOMPARE(FPlayer->Actions(), QStringList({"Pause"}));
  QCOMPARE(OutputFiles().size(), 2);
}

void TestMainWindow::timerFollowsPlayer()
{
  CreateWindow();
  OpenSong(FSong);
  QPushButton* Play = Button("btnPlay");

  FPlayer->State = psPlaying;
  FPlayer->Position = 7.9;
  Tick();
  QCOMPARE(Play->text(), QString("Pause"));
  QCOMPARE(Edit("EditCurr")->TimeText(), QString("00:00:07"));
  QCOMPARE(Edit("EditCurr")->Tag(), 7);
  QTest::mouseClick(Button("btnStart"), Qt::LeftButton);
  QCOMPARE(Edit("EditStart")->TimeText(), QString("00:00:07"));

  // Not playing: the Play look; the state is read a second time to decide
  // about enabling the button.
  FPlayer->Calls.clear();
  FPlayer->State = psPaused;
  Tick();
  QCOMPARE(Play->text(), QString("Play"));
  QCOMPARE(FPlayer->Calls, QStringList({"PlayState", "PlayState"}));
  QCOMPARE(Edit("EditCurr")->TimeText(), QString("00:00:07"));

  // A typed current time stays while paused and is overwritten while playing.
  Type(Edit("EditCurr"), "000003");
  Tick();
  QCOMPARE(Edit("EditCurr")->TimeText(), QString("00:00:03"));
  FPlayer->State = psPlaying;
  FPlayer->Position = 9.2;
  Tick();
  QCOMPARE(Edit("EditCurr")->TimeText(), QString("00:00:09"));

  // A failing player call is reported, and the next tick starts afresh.
  FPlayer->FailWith = "The player is gone";
  Tick();
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QCOMPARE(FBoxes->Shown[0].Text, QString("The player is gone."));
  FPlayer->FailWith.clear();
  FPlayer->State = psStopped;
  Tick();
  QCOMPARE(Play->text(), QString("Play"));
}

void TestMainWindow::playButtonActsOnLook()
{
  CreateWindow();
  OpenSong(FSong);
  QPushButton* Play = Button("btnPlay");
  Type(Edit("EditCurr"), "000004");

  // Ready after opening: play from the field's time.
  FPlayer->State = psReady;
  QTest::mouseClick(Play, Qt::LeftButton);
  QCOMPARE(FPlayer->Actions(), QStringList({"SetCurrentPosition(4)", "Play"}));

  // Playing: the next tick offers Pause, and a click pauses.
  FPlayer->Calls.clear();
  FPlayer->State = psPlaying;
  FPlayer->Position = 5.5;
  Tick();
  QTest::mouseClick(Play, Qt::LeftButton);
  QCOMPARE(FPlayer->Actions(), QStringList({"CurrentPosition", "Pause"}));

  // Paused: resume from the whole second the field shows.
  FPlayer->Calls.clear();
  FPlayer->State = psPaused;
  Tick();
  QTest::mouseClick(Play, Qt::LeftButton);
  QCOMPARE(FPlayer->Actions(), QStringList({"SetCurrentPosition(5)", "Play"}));

  // Stopped at the end, the field still showing where playback was: start over.
  FPlayer->Calls.clear();
  FPlayer->State = psStopped;
  Tick();
  QTest::mouseClick(Play, Qt::LeftButton);
  QCOMPARE(FPlayer->Actions(), QStringList({"SetCurrentPosition(0)", "Play"}));

  // Stopped, and the user has set a time since: start there, as after a pause.
  FPlayer->Calls.clear();
  Type(Edit("EditCurr"), "000003");
  QTest::mouseClick(Play, Qt::LeftButton);
  QCOMPARE(FPlayer->Actions(), QStringList({"SetCurrentPosition(3)", "Play"}));
}

void TestMainWindow::timelinePaintsSegment()
{
  CreateWindow();
  QImage Strip = Timeline();
  for (int X : {0, 100, 399})
    QCOMPARE(Strip.pixelColor(X, 0), QColor(Qt::black));  // nothing but the picture

  OpenSong(FSong);  // 10 s over 400 pixels: 40 pixels a second
  Type(Edit("EditCurr"), "000005");
  Strip = Timeline();
  // Start 0 at column 0; end 10 at column 400, just out of sight.
  QCOMPARE(Strip.pixelColor(0, 0), Red);
  QCOMPARE(Strip.pixelColor(0, 53), Red);
  QCOMPARE(Strip.pixelColor(200, 10), White);
  for (int Y : {26, 27, 28}) {
    QCOMPARE(Strip.pixelColor(0, Y), Purple);
    QCOMPARE(Strip.pixelColor(399, Y), Purple);
  }
  QVERIFY(Strip.pixelColor(200, 25) != Purple);
  QVERIFY(Strip.pixelColor(200, 29) != Purple);

  // End before start: the band runs from the start down to just after the end.
  Type(Edit("EditStart"), "000008");
  Type(Edit("EditEnd"), "000002");
  Strip = Timeline();
  QCOMPARE(Strip.pixelColor(320, 27), Purple);
  QCOMPARE(Strip.pixelColor(81, 27), Purple);
  QCOMPARE(Strip.pixelColor(80, 27), Red);
  QCOMPARE(Strip.pixelColor(80, 0), Red);
  QVERIFY(Strip.pixelColor(79, 27) != Purple);
  QVERIFY(Strip.pixelColor(321, 27) != Purple);
}

void TestMainWindow::timelineHoverAndClick()
{
  CreateWindow();
  OpenSong(FSong);
  auto* PaintBox = Find<QWidget>("PaintBox1");
  auto* Hint = Find<QLabel>("lblHint");

  // 250 of 400 pixels of 10 s is 6.25 s: truncated to 6.
  QTest::mouseMove(PaintBox, QPoint(250, 20));
  QTRY_VERIFY(Hint->isVisible());
  QCOMPARE(Hint->text(), QString("00:00:06"));
  QCOMPARE(Hint->geometry().topLeft(), QPoint(250 - Hint->width() - 1, 21));
  // Near the left edge the hint goes right of the pointer.
  QTest::mouseMove(PaintBox, QPoint(5, 30));
  QTRY_COMPARE(Hint->text(), QString("00:00:00"));
  QCOMPARE(Hint->geometry().topLeft(), QPoint(6, 31));

  // A click while paused only moves the current position.
  FPlayer->State = psPaused;
  QTest::mouseMove(PaintBox, QPoint(100, 20));
  QTest::mouseClick(PaintBox, Qt::LeftButton, {}, QPoint(100, 20));
  QCOMPARE(Edit("EditCurr")->TimeText(), QString("00:00:02"));
  QCOMPARE(Edit("EditCurr")->Tag(), 2);
  QCOMPARE(FPlayer->Actions(), QStringList());
  QTest::mouseClick(Button("btnEnd"), Qt::LeftButton);
  QCOMPARE(Edit("EditEnd")->TimeText(), QString("00:00:02"));

  // While playing, playback jumps there.
  FPlayer->State = psPlaying;
  QTest::mouseMove(PaintBox, QPoint(330, 20));
  QTest::mouseClick(PaintBox, Qt::LeftButton, {}, QPoint(330, 20));
  QCOMPARE(Edit("EditCurr")->TimeText(), QString("00:00:08"));
  QCOMPARE(FPlayer->Actions(), QStringList({"Pause", "SetCurrentPosition(8)", "Play"}));
}

void TestMainWindow::overviewShowsTheFilesSound()
{
  CreateWindow();
  auto* Strip = Find<TTimeline>("PaintBox1");
  QList<QImage> Shown;  // each state the strip showed, the sketch first
  connect(Strip, &TTimeline::OverviewShown, this, [&] { Shown << Timeline(); });
  FWindow->OpenMP3File(BurstsFile);
  QVERIFY(WaitForExactOverview());
  const QImage Exact = Timeline();
  QVERIFY(FBoxes->Shown.empty());

  // Tall columns where the tones are loud, lower ones where they are quiet,
  // none where they are silent; the band exactly over the silences of a
  // second or more (not over the half second at 30 s).
  QCOMPARE(ColumnsUnlikeBursts(Exact, 1), QList<int>());
  for (int X = 1; X < 400; ++X) {
    const bool InSilence = (X >= 100 && X < 150) || (X >= 250 && X < 270);
    QCOMPARE(Exact.pixelColor(X, 1) == SilenceBand, InSilence);
    QVERIFY2(Exact.pixelColor(X, 1) == SilenceBand || Exact.pixelColor(X, 1) == QColor(Qt::black),
             qPrintable(QString::number(X)));
  }
  // The lines keep their look over it: start and current at 0, the band
  // across the middle.
  QCOMPARE(Exact.pixelColor(0, 1), White);
  QCOMPARE(Exact.pixelColor(200, 27), Purple);

  // The first picture was the quick sketch, and it agrees on where the loud,
  // quiet and silent stretches are (but near their edges).
  QVERIFY(Shown.size() >= 2);
  QCOMPARE(ColumnsUnlikeBursts(Shown.first(), 3), QList<int>());

  // Hovering still shows the time under the pointer.
  QTest::mouseMove(Strip, QPoint(125, 20));
  QTRY_COMPARE(Find<QLabel>("lblHint")->text(), QString("00:00:12"));
}

void TestMainWindow::overviewOfAnotherFileStopsTheWorkOnTheFirst()
{
  // A 13-minute file, whose full decoding takes a while: copies of a lame
  // stream without header frame join into one clean stream.
  const QString Part = FFixtures.filePath("part.mp3");
  const QString Long = FFixtures.filePath("long.mp3");
  QCOMPARE(MakeMp3(Part, 20, "-t -b 128"), QString());
  QCOMPARE(RunShell(QString("for i in $(seq 40); do cat %1; done > %2").arg(Quoted(Part), Quoted(Long))), QString());
  CreateWindow();
  auto* Worker = FWindow->findChild<TOverviewWorker*>();
  auto* Strip = Find<TTimeline>("PaintBox1");
  auto* Timer = Find<QTimer>("Timer1");
  Timer->start();
  QSignalSpy Ticks(Timer, &QTimer::timeout);

  FWindow->OpenMP3File(Long);
  QTRY_VERIFY(Strip->Overview() && !Strip->Overview()->Peaks.empty());
  QVERIFY(Worker->IsWorking());
  // The window goes on while the file is decoded: the timer keeps its ticks.
  QTest::qWait(1200);
  QVERIFY(Ticks.count() >= 2);

  // Opening another file stops the work on the first: every picture from
  // then on is of the new file, and nothing is decoded in the background
  // once its (short) decoding is done.
  QList<QImage> Shown;
  connect(Strip, &TTimeline::OverviewShown, this, [&] { Shown << Timeline(); });
  FWindow->OpenMP3File(BurstsFile);
  QVERIFY(WaitForExactOverview());
  QTest::qWait(300);
  QVERIFY(!Worker->IsWorking());
  QVERIFY(!Shown.isEmpty());
  for (const QImage& Picture : Shown)
    QCOMPARE(ColumnAt(Picture, 120), TColumn::Silent);
  QCOMPARE(Shown.last().pixelColor(120, 1), SilenceBand);
}

// The exact levels are kept in the user's cache folder: a file opened again,
// here or in another window, shows its exact overview first, with no
// sketch in front of it.
void TestMainWindow::overviewOfAFileOpenedAgainIsExactAtOnce()
{
  CreateWindow();
  auto* Strip = Find<TTimeline>("PaintBox1");
  FWindow->OpenMP3File(BurstsFile);
  QVERIFY(WaitForExactOverview());
  const QImage Exact = Timeline();
  FWindow->OpenMP3File(FSong);
  QVERIFY(WaitForExactOverview());

  for (int Window = 0; Window < 2; ++Window) {
    QList<bool> Shown;
    connect(Strip, &TTimeline::OverviewShown, this, [&](bool IsExact) { Shown << IsExact; });
    FWindow->OpenMP3File(BurstsFile);
    QTRY_VERIFY(!Shown.isEmpty());
    QCOMPARE(Shown, QList<bool>{true});
    QCOMPARE(Timeline(), Exact);
    FWindow.reset();
    CreateWindow();
    Strip = Find<TTimeline>("PaintBox1");
  }
}

// "trimbrook FILE", as a launcher starts it for "Open with" or a double
// click: the file opens as the Open command opens it, once the window is
// up, a relative name from the current folder; a file that cannot be
// opened gets the message Open gives.
void TestMainWindow::opensTheFileNamedOnItsCommandLine()
{
  const QString Missing = FFixtures.filePath("missing.mp3");
  const QString Here = QDir::currentPath();
  QVERIFY(QDir::setCurrent(FFixtures.path()));
  struct {
    QStringList Arguments;
    QString File;
  } const Cases[] = {{{"trimbrook", "song.mp3"}, FSong},
                     {{"trimbrook", FVbrSong}, FVbrSong},
                     {{"trimbrook", "missing.mp3"}, Missing},
                     {{"trimbrook"}, QString()}};
  for (const auto& Case : Cases) {
    QCommandLineParser Parser;
    DescribeCommandLine(Parser);
    QVERIFY(Parser.parse(Case.Arguments));
    QCOMPARE(FileNamedOnCommandLine(Parser), Case.File);
  }
  QVERIFY(QDir::setCurrent(Here));

  CreateWindow();
  FWindow->OpenFileFromCommandLine(FSong);
  QCOMPARE(FWindow->windowTitle(), QString("Varnholt Trimbrook"));  // not before the event loop runs
  QCoreApplication::sendPostedEvents(FWindow.get(), QEvent::MetaCall);
  QCOMPARE(FWindow->windowTitle(), QString("song.mp3 - Varnholt Trimbrook"));
  QCOMPARE(Find<QLabel>("lblDuration")->text(), QString("00:00:10"));
  QCOMPARE(Edit("EditEnd")->TimeText(), QString("00:00:10"));
  QVERIFY(Button("btnPlay")->isEnabled());
  QVERIFY(FPlayer->Calls.contains("SetURL(" + FSong + ")"));

  FWindow->OpenFileFromCommandLine(Missing);
  QCoreApplication::sendPostedEvents(FWindow.get(), QEvent::MetaCall);
  FWindow->OpenMP3File(Missing);
  QCOMPARE(FBoxes->Shown.size(), size_t(2));
  QCOMPARE(FBoxes->Shown[0].Text, FBoxes->Shown[1].Text);
  QCOMPARE(FBoxes->Shown[0].Title, ErrorCaption());
  QVERIFY2(FBoxes->Shown[0].Text.startsWith("Cannot open file"), qPrintable(FBoxes->Shown[0].Text));
  QCOMPARE(FWindow->windowTitle(), QString("song.mp3 - Varnholt Trimbrook"));
}

void TestMainWindow::droppedMp3FilesOpen()
{
  const QString Notes = FFixtures.filePath("notes.txt");
  const QString Junk = FFixtures.filePath("junk-drop.mp3");
  for (const QString& Name : {Notes, Junk}) {
    QFile File(Name);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(QByteArray(1000, 'x'));
  }
  const QString Upper = FFixtures.filePath("LOUD.MP3");
  QFile::remove(Upper);
  QVERIFY(QFile::copy(FSong, Upper));
  CreateWindow();

  // Anything but one MP3 file is refused while it is dragged, and dropping
  // it changes nothing.
  QVERIFY(!Drag({Notes}));
  QVERIFY(!Drag({FSong, FVbrSong}));
  QVERIFY(!Drag({}));
  Drop({Notes});
  QCOMPARE(FWindow->windowTitle(), QString("Varnholt Trimbrook"));
  QVERIFY(FBoxes->Shown.empty());

  // An MP3 file opens as the Open command opens it.
  QVERIFY(Drag({FSong}));
  Drop({FSong});
  QCOMPARE(FWindow->windowTitle(), QString("song.mp3 - Varnholt Trimbrook"));
  QCOMPARE(Edit("EditEnd")->TimeText(), QString("00:00:10"));
  QVERIFY(Drag({Upper}));
  Drop({Upper});
  QCOMPARE(FWindow->windowTitle(), QString("LOUD.MP3 - Varnholt Trimbrook"));
  // With the same checks and messages: a file that is no MP3 is reported and
  // the open one stays.
  Drop({Junk});
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QCOMPARE(FBoxes->Shown[0].Text, NoAudioMessage(Junk));
  QCOMPARE(FWindow->windowTitle(), QString("LOUD.MP3 - Varnholt Trimbrook"));
  // The time fields take no drops of their own: the window gets them.
  QVERIFY(!Edit("EditStart")->acceptDrops());
}

void TestMainWindow::droppedFileThatIsNoMp3IsReportedAfterTheDrop_data()
{
  QTest::addColumn<QByteArray>("Content");
  QTest::newRow("text") << QByteArray("Eggs, flour, milk.\nNo music in here.\n");
  QTest::newRow("empty") << QByteArray();
}

void TestMainWindow::droppedFileThatIsNoMp3IsReportedAfterTheDrop()
{
  QFETCH(QByteArray, Content);
  const QString Notes = FFixtures.filePath("notes.mp3");
  {
    QFile File(Notes);
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(File.write(Content), Content.size());
  }
  CreateWindow();

  // The name says MP3, so the drop is taken; what the file holds is found
  // out after the drop has returned, and only then is the error shown.
  QVERIFY(LetGo({Notes}));
  QVERIFY(FBoxes->Shown.empty());
  QVERIFY(QTest::qWaitFor([this] { return !FBoxes->Shown.empty(); }));
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QCOMPARE(FBoxes->Shown[0].Title, ErrorCaption());
  QCOMPARE(FBoxes->Shown[0].Icon, QMessageBox::Critical);
  QVERIFY2(FBoxes->Shown[0].Text.startsWith("Stream read error"), qPrintable(FBoxes->Shown[0].Text));

  // The window is as it was before the drop.
  QCOMPARE(FWindow->windowTitle(), QString("Varnholt Trimbrook"));
  for (const char* Name : {"btnCut", "btnStart", "btnEnd", "btnPlay"})
    QVERIFY2(!Button(Name)->isEnabled(), Name);
  QVERIFY(!Edit("EditEnd")->isEnabled());
  QVERIFY(!Find<QWidget>("PaintBox1")->isEnabled());
  QCOMPARE(Find<QLabel>("lblCodec")->text(), QString());
  QVERIFY(FPlayer->Actions().isEmpty());

  // And it goes on working: an MP3 dropped next opens.
  Drop({FSong});
  QCOMPARE(FWindow->windowTitle(), QString("song.mp3 - Varnholt Trimbrook"));
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
}

void TestMainWindow::playAfterTheEndStartsAtTheChosenTime()
{
  CreateWindow();
  OpenSong(FSong);
  auto* Strip = Find<QWidget>("PaintBox1");
  // Played to the end: the last tick saw 9 s, the next one a stopped player.
  FPlayer->State = psPlaying;
  FPlayer->Position = 9.6;
  Tick();
  FPlayer->State = psStopped;
  Tick();
  // A click on the timeline at 4 s, then Play: playback starts at 4 s.
  QTest::mouseMove(Strip, QPoint(160, 20));
  QTest::mouseClick(Strip, Qt::LeftButton, {}, QPoint(160, 20));
  QCOMPARE(Edit("EditCurr")->TimeText(), QString("00:00:04"));
  FPlayer->Calls.clear();
  QTest::mouseClick(Button("btnPlay"), Qt::LeftButton);
  QCOMPARE(FPlayer->Actions(), QStringList({"SetCurrentPosition(4)", "Play"}));
}

void TestMainWindow::settingsThatAreNoFileAreReportedAndDefaultsUsed()
{
  // A FIFO where the store belongs would block any reader: the window must
  // still come up, say what is wrong and work with the defaults.
  QDir().mkpath(QFileInfo(StoreFile()).absolutePath());
  QFile::remove(StoreFile());
  QCOMPARE(mkfifo(QFile::encodeName(StoreFile()).constData(), 0600), 0);
  CreateWindow();
  QCOMPARE(Find<QLineEdit>("edtOutputDir")->text(), DefaultOutputDir);
  QVERIFY(!Find<QCheckBox>("chkIncludeID3")->isChecked());
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QVERIFY2(FBoxes->Shown[0].Text.contains(StoreFile()), qPrintable(FBoxes->Shown[0].Text));
  // Ticking the box cannot be stored, and says so without blocking either.
  QTest::mouseClick(Find<QCheckBox>("chkIncludeID3"), Qt::LeftButton);
  QCOMPARE(FBoxes->Shown.size(), size_t(2));
  QCOMPARE(FBoxes->Shown[1].Text, QString("Failed to set data for 'IncludeID3'"));
  QVERIFY(QFileInfo(StoreFile()).exists() && !QFileInfo(StoreFile()).isFile());
  QVERIFY(QFile::remove(StoreFile()));  // before the next test's settings are touched
}

void TestMainWindow::keys()
{
  CreateWindow();
  OpenSong(FSong);
  FPlayer->State = psReady;
  TTimeEdit* Start = Edit("EditStart");

  // Esc after typing in a field undoes the typing, and plays nothing.
  Type(Start, "000004");
  QTest::keyClick(Start, Qt::Key_Escape);
  QCOMPARE(Start->TimeText(), QString("00:00:00"));
  QCOMPARE(FPlayer->Actions(), QStringList());

  // Otherwise Esc is the Play/Pause button.
  QTest::keyClick(Start, Qt::Key_Escape);
  QCOMPARE(FPlayer->Actions(), QStringList({"SetCurrentPosition(0)", "Play"}));
  // Shift+Esc is not Esc.
  FPlayer->Calls.clear();
  QTest::keyClick(Start, Qt::Key_Escape, Qt::ShiftModifier);
  QCOMPARE(FPlayer->Actions(), QStringList());

  // Ctrl+X is Exit, also in a time field, which would otherwise cut.
  Start->selectAll();
  QTest::keyClick(Start, Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(Start->TimeText(), QString("00:00:00"));
  QVERIFY(!FWindow->isVisible());
}

// The one way into the track editor: a File item, a tool button and
// Ctrl+T, available once a file is open; it asks for the editor on that
// file and leaves this window as it was.
void TestMainWindow::splitIntoTracksAsksForTheEditorOnTheOpenFile()
{
  CreateWindow();
  auto* Split = Find<QAction>("ActSplitIntoTracks");
  QCOMPARE(Split->text(), QString("Split into Tracks…"));
  QCOMPARE(Split->shortcut(), QKeySequence("Ctrl+T"));
  QCOMPARE(Find<QWidget>("ToolButton3")->toolTip(), QString("Split into Tracks (Ctrl+T)"));
  QCOMPARE(Find<QWidget>("ToolButton3")->size(), QSize(25, 25));
  QVERIFY(Find<QMenu>("File1")->actions().contains(Split));
  QVERIFY(!Split->isEnabled());
  QSignalSpy Asked(FWindow.get(), &TFrmMain::SplitIntoTracks);
  QTest::keyClick(FWindow.get(), Qt::Key_T, Qt::ControlModifier);
  QCOMPARE(Asked.count(), 0);

  OpenSong(FSong);
  Type(Edit("EditStart"), "000003");
  QVERIFY(Split->isEnabled());
  QTest::keyClick(FWindow.get(), Qt::Key_T, Qt::ControlModifier);
  QTest::mouseClick(Find<QWidget>("ToolButton3"), Qt::LeftButton);
  QCOMPARE(Asked.count(), 2);
  QCOMPARE(Asked.at(0).at(0).toString(), FSong);
  QCOMPARE(Edit("EditStart")->TimeText(), QString("00:00:03"));
  QCOMPARE(FPlayer->Actions(), QStringList());
}

void TestMainWindow::errorHandlerShowsEscapedExceptions()
{
  // An exception that escapes the delivery of any event reaches the
  // application's handler, which shows it and lets the program go on.
  class TFailing : public QObject {
  public:
    bool event(QEvent*) override { throw std::runtime_error("Disk full"); }
  } Failing;
  QEvent Event(QEvent::User);
  QVERIFY(qobject_cast<TApplication*>(qApp));
  QVERIFY(!QApplication::sendEvent(&Failing, &Event));
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QCOMPARE(FBoxes->Shown[0].Title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  QCOMPARE(FBoxes->Shown[0].Text, QString("Disk full."));
  QCOMPARE(FBoxes->Shown[0].Icon, QMessageBox::Critical);
}

void TestMainWindow::helpAndAbout()
{
  CreateWindow();
  Find<QAction>("mnuHelp")->trigger();
  QCOMPARE(FUrls.Opened, QList<QUrl>({QUrl(AppProductPage)}));

  // About runs modally, owned by the main window, and is gone afterwards.
  bool SawAbout = false;
  QTimer::singleShot(50, this, [&SawAbout, this] {
    auto* About = qobject_cast<TFrmAbout*>(QApplication::activeModalWidget());
    SawAbout = About && About->parent() == FWindow.get();
    if (About)
      About->reject();
  });
  QTest::mouseClick(Find<QWidget>("ToolButton4"), Qt::LeftButton);
  QVERIFY(SawAbout);
  QVERIFY(FWindow->findChildren<TFrmAbout*>().isEmpty());
}

int main(int argc, char* argv[])
{
  InitGlobals();
  TApplication Application(argc, argv);
  TestMainWindow Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_mainwindow.moc"
