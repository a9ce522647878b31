// The track editor driven as a user drives it, with the real player, on a
// radio show made by lame at test time (five passages with pauses of 2.5 s
// between them) and on the album whose chapters ffmpeg wrote: planning at
// the pauses or the chapters, dragging, snapping, undoing, typing a time or
// a gain, normalising, writing pieces or chapters, hearing a cut, zooming
// down to the samples, loading a saved plan. What it writes is checked with
// ffmpeg and ffprobe against the source, sample by sample.
#include "Application.h"
#include "BatchWriter.h"
#include "FormMain.h"
#include "LevelsWorker.h"
#include "PiecesModel.h"
#include "PlaybackSequence.h"
#include "QtMediaPlayer.h"
#include "Timeline.h"
#include "TrackEditor.h"
#include "WaveformView.h"
#include "WindowLevels.h"
#include "WindowTestSupport.h"
#include "chapterplan.h"
#include "decoding.h"
#include "mp3cut.h"
#include "uGlobal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

const QString RadioShow = TRIMBROOK_RADIO_DIR "/radio_show.mp3";
// 30 in a row, each with the encoder's delay and padding: 1291.4 s.
const QString LongShow = TRIMBROOK_RADIO_DIR "/radio_show_long.mp3";
// Five tones, and the same five as the ID3v2 chapters ffmpeg wrote.
const QString AlbumChapters = TRIMBROOK_ALBUM_DIR "/album_chapters.mp3";
constexpr int32_t Rate = 44100;
// The middles of the show's four pauses, in seconds.
constexpr double PauseMiddles[] = {8.25, 16.25, 26.75, 35.25};

int64_t SampleOf(double Seconds)
{
  return std::llround(Seconds * Rate);
}

QStringList FilesIn(const QString& Folder)
{
  return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The source as ffmpeg decodes it: interleaved floats, two channels.
std::vector<float> FfmpegFloats(const QString& Path)
{
  QProcess Ffmpeg;
  Ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-i", Path, "-f", "f32le", "-"});
  Ffmpeg.waitForFinished(60000);
  const QByteArray Bytes = Ffmpeg.readAllStandardOutput();
  std::vector<float> Samples(static_cast<size_t>(Bytes.size()) / sizeof(float));
  std::memcpy(Samples.data(), Bytes.constData(), Samples.size() * sizeof(float));
  return Samples;
}

QString Tag(const QString& Path, const QString& Name)
{
  return RunShell("ffprobe -v error -show_entries format_tags=" + Name + " -of default=nw=1:nk=1 " + Quoted(Path))
      .trimmed();
}

// The integrated loudness ffmpeg's EBU R128 filter measures, in LUFS.
double FfmpegLoudness(const QString& Path)
{
  const QString Report = RunShell("ffmpeg -nostdin -hide_banner -i " + Quoted(Path) + " -af ebur128 -f null - 2>&1");
  const qsizetype At = Report.lastIndexOf("I:");
  return At < 0 ? NAN : Report.mid(At + 2).trimmed().section(' ', 0, 0).toDouble();
}

// The file's bytes behind its leading ID3v2 tags.
QByteArray AudioBytes(const QString& Path)
{
  const int64_t TagsEnd = trimbrook::TMp3Source(Path.toStdString()).TagsEnd();
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    return {};
  return File.readAll().mid(TagsEnd);
}

// Chooses Path in the file dialog that is about to come up, as a user
// types it into the file name field and presses Return; fails the test
// should none come up while Window is there. A dialog that does not take
// the name and stays open is given it again until it closes.
void WhenFileDialogShows(QWidget* Window, const QString& Path)
{
  struct TWait {
    QPointer<QFileDialog> Dialog;  // the one given the name
    bool Answered = false;
    int Tries = 0;
  };
  auto* Poll = new QTimer(Window);
  auto Wait = std::make_shared<TWait>();
  QObject::connect(Poll, &QTimer::timeout, [Poll, Wait, Path] {
    auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    const bool Shown = Dialog && Dialog->isVisible();
    if (Wait->Answered && (!Shown || Dialog != Wait->Dialog)) {
      Poll->deleteLater();  // the dialog took the name and closed
    } else if (Shown) {
      // Typed, not selected: selectFile() leaves the name to a folder
      // listing that may still be on its way.
      if (auto* Name = Dialog->findChild<QLineEdit*>("fileNameEdit"))
        Name->setText(Path);
      else
        Dialog->selectFile(Path);
      Wait->Dialog = Dialog;
      Wait->Answered = true;
      static_cast<QDialog*>(Dialog)->accept();  // as pressing its button
    } else if (++Wait->Tries > 500) {
      Poll->deleteLater();
      QFAIL("no file dialog came up");
    }
  });
  Poll->start(10);
}

// The largest sample, either way, of the interleaved Samples in the
// stretch [From, To) seconds.
float PeakOf(std::span<const int16_t> Samples, double From, double To)
{
  const auto First = static_cast<size_t>(std::llround(From * Rate)) * 2;
  const auto Last = std::min(Samples.size(), static_cast<size_t>(std::llround(To * Rate)) * 2);
  int Peak = 0;
  for (size_t I = First; I < Last; ++I)
    Peak = std::max(Peak, std::abs(static_cast<int>(Samples[I])));
  return static_cast<float>(Peak);
}

}  // namespace

class TestTrackEditor : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void init();
  void cleanup();

  void cutsARadioShowAtItsPauses();
  void cancelledWritingLeavesNothing();
  void editsMadeWhileWritingAreNotTakenForWritten();
  void takenNamesAreReplacedOnlyWhenTheUserSaysSo();
  void zoomedInItShowsTheSamplesThemselves();
  void everyEditIsUndone_data();
  void everyEditIsUndone();
  void hearingACutPlaysBothSidesOfIt();
  void remembersItsPlaceAndOpensDroppedFiles();
  void levelsTheMainWindowKeptShowAtOnce();
  void plansAtTheFilesChapters();
  void silencePlanTakesTheLongestAndJoinsShortPieces_data();
  void silencePlanTakesTheLongestAndJoinsShortPieces();
  void snapsBoundariesIntoThePauses();
  void writesEachPieceWithItsGainAndFades();
  void normalizesEachPieceOrTheAlbum_data();
  void normalizesEachPieceOrTheAlbum();
  void marksThePiecesAsChapters();
  void loadsASavedPlan_data();
  void loadsASavedPlan();

private:
  void CreateEditor();
  void OpenFile(const QString& Show = RadioShow);
  void PlanAtPauses();
  void Activate();
  void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
  void TypeInTable(int Row, int Column, const QString& Text);
  void MakePieces(int Source);
  void WaitForStatus(const QString& Start);
  QString Status() const { return FEditor->statusBar()->currentMessage(); }
  QString WrittenPiece(int Row) const;
  int XOf(int64_t Sample) const;

  template <class Widget>
  Widget* Find(const char* Name = nullptr) const
  {
    auto* Found = Name ? FEditor->findChild<Widget*>(Name) : FEditor->findChild<Widget*>();
    if (!Found)
      qFatal("no part %s", Name ? Name : "of that kind");
    return Found;
  }
  TPiecesModel* Model() const { return Find<TPiecesModel>("Pieces"); }
  TWaveformView* View() const { return Find<TWaveformView>("Detail"); }

  std::unique_ptr<QTemporaryDir> FOutput;
  std::unique_ptr<TMessageBoxAnswerer> FBoxes;
  std::unique_ptr<TQtMediaPlayer> FPlayer;
  std::unique_ptr<TTrackEditor> FEditor;
};

void TestTrackEditor::initTestCase()
{
  QVERIFY2(QFileInfo::exists(RadioShow), qPrintable(RadioShow));
}

void TestTrackEditor::init()
{
  QSettings(AppSettingsOrganization, AppSettingsApplication).clear();
  // Each test opens its files as for the first time.
  QDir(QString::fromStdString(WindowLevelCache().Folder())).removeRecursively();
  FOutput = std::make_unique<QTemporaryDir>();
  FBoxes = std::make_unique<TMessageBoxAnswerer>();
  FPlayer = std::make_unique<TQtMediaPlayer>();
}

void TestTrackEditor::cleanup()
{
  FEditor.reset();
  FPlayer.reset();
  FBoxes.reset();
}

void TestTrackEditor::CreateEditor()
{
  FEditor = std::make_unique<TTrackEditor>(*FPlayer);
  FEditor->resize(1000, 700);
}

void TestTrackEditor::OpenFile(const QString& Show)
{
  CreateEditor();
  FEditor->ShowFile(Show);
  QVERIFY(QTest::qWaitForWindowActive(FEditor.get()));
  QCOMPARE(FEditor->windowTitle(), QFileInfo(Show).fileName() + " - Split into Tracks - Varnholt Trimbrook");
  auto* Levels = Find<TLevelsWorker>();
  QTRY_VERIFY_WITH_TIMEOUT(Levels->Finished(), 20000);
  Find<QLineEdit>("OutputFolder")->setText(FOutput->filePath("show"));
}

void TestTrackEditor::PlanAtPauses()
{
  QTest::mouseClick(Find<QPushButton>("MakePieces"), Qt::LeftButton);
  QCOMPARE(Model()->rowCount(), 5);
  for (size_t I = 0; I < std::size(PauseMiddles); ++I)
    QVERIFY2(std::abs(Model()->Pieces()[I].End - SampleOf(PauseMiddles[I])) <= Rate / 50,
             qPrintable(QString("cut %1 at sample %2").arg(I).arg(Model()->Pieces()[I].End)));
}

// The offscreen platform gives the window back its focus after a dialog
// only when asked, and keys go to the active window.
void TestTrackEditor::Activate()
{
  if (!FEditor->isActiveWindow()) {
    FEditor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FEditor.get()));
  }
}

void TestTrackEditor::Key(int Key, Qt::KeyboardModifiers Modifiers)
{
  Activate();
  QTest::keyClick(FEditor.get(), static_cast<Qt::Key>(Key), Modifiers);
}

// Types into a cell as a user does: F2, the text, Return.
void TestTrackEditor::TypeInTable(int Row, int Column, const QString& Text)
{
  Activate();
  auto* Table = Find<QTableView>("PiecesTable");
  Table->setFocus();
  Table->setCurrentIndex(Model()->index(Row, Column));
  QTest::keyClick(Table, Qt::Key_F2);
  auto* Field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  QVERIFY(Field);
  Field->selectAll();
  QTest::keyClicks(Field, Text);
  QTest::keyClick(Field, Qt::Key_Return);
  // The table commits the text and closes the field once the key is through.
  QTRY_VERIFY(QApplication::focusWidget() == Table);
}

// Chooses the plan's source by its place in the list, and makes its pieces.
void TestTrackEditor::MakePieces(int Source)
{
  Find<QComboBox>("PlanSource")->setCurrentIndex(Source);
  QTest::mouseClick(Find<QPushButton>("MakePieces"), Qt::LeftButton);
}

void TestTrackEditor::WaitForStatus(const QString& Start)
{
  QTRY_VERIFY2_WITH_TIMEOUT(Status().startsWith(Start), qPrintable(Status()), 30000);
}

QString TestTrackEditor::WrittenPiece(int Row) const
{
  return QDir(Find<QLineEdit>("OutputFolder")->text())
      .filePath(Model()->index(Row, TPiecesModel::FileColumn).data().toString());
}

int TestTrackEditor::XOf(int64_t Sample) const
{
  return static_cast<int>(std::lround((static_cast<double>(Sample) - View()->From()) / View()->SamplesPerPixel()));
}

// ---------------------------------------------------------------------------

void TestTrackEditor::cutsARadioShowAtItsPauses()
{
  OpenFile();
  PlanAtPauses();
  const auto Planned = Model()->Pieces();

  // A boundary dragged with the mouse: near the middle of the pause it
  // snaps there, then on to 14.5 s inside the music; one step of the
  // history, taken back by Ctrl+Z.
  View()->ZoomToRange(SampleOf(12), SampleOf(20));
  const int64_t Boundary = Planned[1].End;
  QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(XOf(Boundary), 120));
  QTest::mouseMove(View(), QPoint(XOf(Boundary) + 40, 120));
  QTest::mouseMove(View(), QPoint(XOf(Boundary) + 6, 120));
  QCOMPARE(Model()->Pieces()[1].End, Boundary);
  QTest::mouseMove(View(), QPoint(XOf(SampleOf(15)), 120));
  const int To = XOf(SampleOf(14.5));
  QTest::mouseMove(View(), QPoint(To, 120));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(To, 120));
  const int64_t Dropped = std::llround(View()->From() + To * View()->SamplesPerPixel());
  QCOMPARE(Model()->Pieces()[1].End, Dropped);
  QCOMPARE(Model()->Pieces()[2].Start, Dropped);
  QCOMPARE(Model()->UndoStack().count(), 2);  // the plan and the drag
  Key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Model()->Pieces()[1].End, Boundary);

  // A start typed to the millisecond moves the cut between pieces 3 and 4;
  // a title typed names the first piece's file at once.
  TypeInTable(3, TPiecesModel::StartColumn, "0:00:26.600");
  TypeInTable(0, TPiecesModel::TitleColumn, "Opening");
  QCOMPARE(Model()->Pieces()[3].Start, SampleOf(26.6));
  QCOMPARE(Model()->Pieces()[2].End, SampleOf(26.6));
  QCOMPARE(Model()->index(3, TPiecesModel::StartColumn).data().toString(), QString("0:00:26.600"));
  QCOMPARE(Model()->index(0, TPiecesModel::FileColumn).data().toString(), QString("radio_show 1 Opening.mp3"));
  QVERIFY(FBoxes->Shown.empty());

  // All five written at once into a folder that did not exist.
  Key(Qt::Key_Return, Qt::ControlModifier);
  auto* ShowInFolder = Find<QPushButton>("ShowInFolder");
  QTRY_VERIFY_WITH_TIMEOUT(ShowInFolder->isVisible(), 30000);
  QVERIFY(FBoxes->Shown.empty());
  const QString Folder = FOutput->filePath("show");
  QStringList Names;
  for (int Row = 0; Row < 5; ++Row)
    Names << Model()->index(Row, TPiecesModel::FileColumn).data().toString();
  QStringList Sorted = Names;
  Sorted.sort();
  QCOMPARE(FilesIn(Folder), Sorted);

  // Played one after another the pieces are the source, each starting
  // where the table says, to the sample; the table's times say so to the
  // millisecond.
  const auto& Whole = DecodedSource(TDecoder::Ffmpeg, RadioShow.toStdString());
  std::vector<int16_t> Joined;
  for (int Row = 0; Row < 5; ++Row) {
    const auto Start = Model()->index(Row, TPiecesModel::StartColumn).data(TPiecesModel::SampleRole).toLongLong();
    const auto End = Model()->index(Row, TPiecesModel::EndColumn).data(TPiecesModel::SampleRole).toLongLong();
    const double Shown =
        ParseCutTime(Model()->index(Row, TPiecesModel::StartColumn).data().toString().toStdString()).Seconds;
    QVERIFY(std::abs(Shown * Rate - static_cast<double>(Start)) <= Rate / 2000.0);
    const auto Played = Decoded(TDecoder::Ffmpeg, QDir(Folder).filePath(Names[Row]).toStdString());
    QCOMPARE(static_cast<int64_t>(Played.size() / 2), End - Start);
    QCOMPARE(Mismatches(Played, std::span(Whole).subspan(static_cast<size_t>(Start) * 2, Played.size()), 0), size_t(0));
    Joined.insert(Joined.end(), Played.begin(), Played.end());
  }
  QCOMPARE(Mismatches(Joined, Whole, 0), size_t(0));
  const QString First = QDir(Folder).filePath(Names[0]);
  QCOMPARE(Tag(First, "title"), QString("Opening"));
  QCOMPARE(Tag(First, "track"), QString("1/5"));
}

// Cancelled as soon as the writing reports that it has begun, the batch
// of 2583 pieces leaves nothing behind.
void TestTrackEditor::cancelledWritingLeavesNothing()
{
  OpenFile(LongShow);
  Find<QComboBox>("PlanSource")->setCurrentIndex(1);
  Find<QLineEdit>("EveryLength")->setText("0.5");
  QTest::mouseClick(Find<QPushButton>("MakePieces"), Qt::LeftButton);
  QCOMPARE(Model()->rowCount(), 2583);
  Find<QLineEdit>("OutputFolder")->setText(FOutput->filePath("new/deeper"));

  auto* Cancel = Find<QPushButton>("Cancel");
  auto* Writer = Find<TBatchWriter>();
  bool Clicked = false;
  connect(Writer, &TBatchWriter::Progress, this, [&] {
    if (!std::exchange(Clicked, true))
      QTest::mouseClick(Cancel, Qt::LeftButton);
  });
  QSignalSpy Finished(Writer, &TBatchWriter::Finished);
  Key(Qt::Key_Return, Qt::ControlModifier);
  QVERIFY(Cancel->isVisible());
  // Events without a pause between them: the writing takes a fraction of a
  // second here, and the cancel is to come while it goes on.
  QElapsedTimer Clock;
  Clock.start();
  while (Finished.isEmpty() && Clock.elapsed() < 60000)
    QCoreApplication::processEvents();
  QVERIFY(Clicked);
  QVERIFY(!Cancel->isVisible());
  QVERIFY2(FEditor->statusBar()->currentMessage().contains("nothing was written"),
           qPrintable(FEditor->statusBar()->currentMessage()));
  // No piece, no hidden file, not even the folders the writing made.
  QVERIFY2(FilesIn(FOutput->path()).isEmpty(), qPrintable(FilesIn(FOutput->path()).join(", ")));
  QVERIFY(!Find<QPushButton>("ShowInFolder")->isVisible());
  QVERIFY(FBoxes->Shown.empty());
}

// The batch writes the pieces as they were when it began: an edit made
// meanwhile is not written, and leaving it is asked about.
void TestTrackEditor::editsMadeWhileWritingAreNotTakenForWritten()
{
  OpenFile(LongShow);
  Find<QLineEdit>("EveryLength")->setText("0.5");
  MakePieces(1);
  auto* Writer = Find<TBatchWriter>();
  bool Edited = false;
  connect(Writer, &TBatchWriter::Progress, this, [&] {
    if (!std::exchange(Edited, true))
      Model()->ChangeGain(0, 0, 1);
  });
  QSignalSpy Finished(Writer, &TBatchWriter::Finished);
  Key(Qt::Key_Return, Qt::ControlModifier);
  QVERIFY(Finished.wait(60000));
  QVERIFY(Edited);
  QVERIFY(Find<QPushButton>("ShowInFolder")->isVisible());
  QVERIFY(!Model()->UndoStack().isClean());
}

void TestTrackEditor::takenNamesAreReplacedOnlyWhenTheUserSaysSo()
{
  OpenFile();
  Find<QComboBox>("PlanSource")->setCurrentIndex(2);
  QTest::mouseClick(Find<QPushButton>("MakePieces"), Qt::LeftButton);
  QCOMPARE(Model()->rowCount(), 4);
  const QString Folder = FOutput->filePath("show");
  QVERIFY(QDir().mkpath(Folder));
  const QString Taken = QDir(Folder).filePath("radio_show 2.mp3");
  {
    QFile File(Taken);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write("mine");
  }

  // No: nothing is written, and the file that was there stays.
  FBoxes->Answer = QMessageBox::No;
  Key(Qt::Key_Return, Qt::ControlModifier);
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QVERIFY2(FBoxes->Shown[0].Text.startsWith("1 of the 4 names are taken"), qPrintable(FBoxes->Shown[0].Text));
  QCOMPARE(FilesIn(Folder), QStringList({"radio_show 2.mp3"}));
  QCOMPARE(QFileInfo(Taken).size(), 4);

  // Yes: all four are written, that one replaced. (The offscreen platform
  // gives the window back its focus only when asked.)
  FEditor->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(FEditor.get()));
  FBoxes->Answer = QMessageBox::Yes;
  Key(Qt::Key_Return, Qt::ControlModifier);
  QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>("ShowInFolder")->isVisible(), 30000);
  QCOMPARE(FilesIn(Folder).size(), 4);
  QCOMPARE(DecoderComplaints(Taken), QString());
  QCOMPARE(FBoxes->Shown.size(), size_t(2));
}

// At each zoom finer than the levels, once the view has its samples, every
// column spans the lowest to the highest sample ffmpeg decodes there.
void TestTrackEditor::zoomedInItShowsTheSamplesThemselves()
{
  OpenFile();
  const std::vector<float> Source = FfmpegFloats(RadioShow);
  const int64_t Anchor = SampleOf(3.2);
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(XOf(Anchor), 120));
  int Checked = 0;
  while (View()->SamplesPerPixel() > TWaveformView::MinSamplesPerPixel) {
    Key(Qt::Key_Plus);
    if (View()->SamplesPerPixel() >= View()->FinestLevels())
      continue;
    QTRY_VERIFY_WITH_TIMEOUT(View()->ShowsExactly(), 10000);
    QVERIFY(View()->From() <= static_cast<double>(View()->Position()) &&
            static_cast<double>(View()->Position()) < View()->VisibleEnd());
    const auto Columns = View()->Columns();
    const double From = View()->From();
    const double PerColumn = View()->SamplesPerPixel() / View()->devicePixelRatioF();
    int Wrong = 0;
    for (size_t C = 0; C < Columns.size(); ++C) {
      const auto First = static_cast<int64_t>(std::floor(From + static_cast<double>(C) * PerColumn));
      const auto End =
          std::max(static_cast<int64_t>(std::ceil(From + static_cast<double>(C + 1) * PerColumn)), First + 1);
      const auto Begin = Source.begin() + First * 2;
      const auto [Low, High] = std::minmax_element(Begin, Source.begin() + End * 2);
      if (!Columns[C].Known || std::abs(Columns[C].Low - *Low) > 2e-3f || std::abs(Columns[C].High - *High) > 2e-3f)
        ++Wrong;
    }
    QVERIFY2(Wrong == 0, qPrintable(QString("%1 of %2 columns differ at %3 samples a pixel")
                                        .arg(Wrong)
                                        .arg(Columns.size())
                                        .arg(View()->SamplesPerPixel())));
    ++Checked;
  }
  QVERIFY(Checked >= 5);
}

void TestTrackEditor::everyEditIsUndone_data()
{
  QTest::addColumn<int>("KeyPressed");
  QTest::addColumn<int>("Modifiers");
  QTest::addColumn<int>("Pieces");
  QTest::addColumn<qint64>("ThirdStartMoves");
  // The position is at 20 s in the third piece (16.25 s to 26.75 s), whose
  // start is the selected boundary.
  QTest::newRow("M adds a boundary at the position") << int(Qt::Key_M) << 0 << 6 << qint64(0);
  QTest::newRow("Backspace removes the selected one") << int(Qt::Key_Backspace) << 0 << 4 << qint64(0);
  QTest::newRow("Ctrl+J merges with the next") << int(Qt::Key_J) << int(Qt::ControlModifier) << 4 << qint64(0);
  QTest::newRow("Delete leaves the piece out") << int(Qt::Key_Delete) << 0 << 4 << qint64(0);
  QTest::newRow("Alt+Right: 10 ms later") << int(Qt::Key_Right) << int(Qt::AltModifier) << 5 << qint64(441);
  QTest::newRow("Ctrl+Left: 100 ms earlier") << int(Qt::Key_Left) << int(Qt::ControlModifier) << 5 << qint64(-4410);
  QTest::newRow("Ctrl+Shift+Left: 1 s earlier")
      << int(Qt::Key_Left) << int(Qt::ControlModifier | Qt::ShiftModifier) << 5 << qint64(-44100);
}

void TestTrackEditor::everyEditIsUndone()
{
  QFETCH(int, KeyPressed);
  QFETCH(int, Modifiers);
  QFETCH(int, Pieces);
  QFETCH(qint64, ThirdStartMoves);
  OpenFile();
  PlanAtPauses();
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(XOf(SampleOf(20)), 120));
  Key(Qt::Key_BracketLeft);  // the boundary nearest the position, where the third piece starts
  QCOMPARE(View()->SelectedBoundary(), std::optional<size_t>(2));
  const auto Before = Model()->Pieces();

  Key(KeyPressed, Qt::KeyboardModifiers(Modifiers));
  const auto After = Model()->Pieces();
  QCOMPARE(Model()->rowCount(), Pieces);
  if (ThirdStartMoves != 0) {
    QCOMPARE(After[2].Start, Before[2].Start + ThirdStartMoves);
    QCOMPARE(After[1].End, After[2].Start);
  }
  auto Stretches = [](const std::vector<TMarkedPiece>& Of) {
    QList<QPair<qint64, qint64>> Result;
    for (const TPiece& Piece : Of)
      Result << qMakePair(qint64(Piece.Start), qint64(Piece.End));
    return Result;
  };
  QVERIFY(Stretches(After) != Stretches(Before));
  Key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Stretches(Model()->Pieces()), Stretches(Before));
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(Stretches(Model()->Pieces()), Stretches(After));
  QVERIFY(FBoxes->Shown.empty());
}

// H plays the two seconds before the selected boundary, pauses for a
// breath, then the two seconds after it, and stops by itself; the
// position line follows.
void TestTrackEditor::hearingACutPlaysBothSidesOfIt()
{
  OpenFile();
  PlanAtPauses();
  Key(Qt::Key_BracketRight);  // the boundary nearest the position: the start
  Key(Qt::Key_BracketRight);  // the first cut
  const double Cut = static_cast<double>(Model()->Pieces()[0].End) / Rate;
  QSignalSpy Ended(Find<TPlaybackSequence>(), &TPlaybackSequence::Ended);
  Key(Qt::Key_H);
  QList<double> Heard;
  QElapsedTimer Clock;
  Clock.start();
  while (Ended.isEmpty() && Clock.elapsed() < 15000) {
    QTest::qWait(20);
    Heard << static_cast<double>(View()->Position()) / Rate;
  }
  QCOMPARE(Ended.count(), 1);
  QVERIFY2(Clock.elapsed() >= 3500, "four seconds of sound take four seconds");
  const auto [Low, High] = std::minmax_element(Heard.begin(), Heard.end());
  QVERIFY2(*Low >= Cut - 2.05 && *Low <= Cut - 1.5, qPrintable(QString::number(*Low)));
  QVERIFY2(*High >= Cut + 1.5 && *High <= Cut + 2.3, qPrintable(QString::number(*High)));
  QCOMPARE(FPlayer->PlayState(), int(psPaused));
  QVERIFY(FBoxes->Shown.empty());
}

// The main window's overview and the editor keep their exact levels in one
// cache: a file the main window has shown opens in the editor with them at
// once, with no sketch and no decoding in front of them.
void TestTrackEditor::levelsTheMainWindowKeptShowAtOnce()
{
  {
    TFrmMain Main(*FPlayer);
    Main.show();
    Main.OpenMP3File(RadioShow);
    auto* Strip = Main.findChild<TTimeline*>("PaintBox1");
    QTRY_VERIFY_WITH_TIMEOUT(Strip->Overview() && Strip->Overview()->Exact, 20000);
  }
  CreateEditor();
  FEditor->ShowFile(RadioShow);
  auto* Levels = Find<TLevelsWorker>();
  QTRY_VERIFY(Levels->Finished());
  QVERIFY(Levels->Sketch().Peak.empty());
  const TLevelEnvelope Decoded = DecodeLevels(RadioShow.toStdString(), Levels->Levels().SamplesPerBin);
  QCOMPARE(Levels->Levels().SampleCount, Decoded.SampleCount);
  QVERIFY(Levels->Levels().Peak == Decoded.Peak);
}

void TestTrackEditor::remembersItsPlaceAndOpensDroppedFiles()
{
  // Before any file: the hint, in the view's middle.
  CreateEditor();
  FEditor->show();
  QVERIFY(QTest::qWaitForWindowExposed(FEditor.get()));
  const QImage Empty = View()->grab().toImage();
  int Hint = 0;
  for (int X = 0; X < Empty.width(); ++X)
    Hint += Empty.pixelColor(X, Empty.height() / 2) != Empty.pixelColor(0, 0) ? 1 : 0;
  QVERIFY(Hint > 10);

  // A dropped MP3 opens; a dropped text file is refused.
  const QString Copy = FOutput->filePath("dropped.mp3");
  QVERIFY(QFile::copy(RadioShow, Copy));
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Copy)});
  QDragEnterEvent Enter(QPoint(300, 300), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FEditor.get(), &Enter);
  QVERIFY(Enter.isAccepted());
  QDropEvent Drop(QPointF(300, 300), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FEditor.get(), &Drop);
  QTRY_COMPARE(FEditor->FileName(), Copy);
  QMimeData Text;
  Text.setUrls({QUrl::fromLocalFile(FOutput->filePath("notes.txt"))});
  QDragEnterEvent Refused(QPoint(300, 300), Qt::CopyAction, &Text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(FEditor.get(), &Refused);
  QVERIFY(!Refused.isAccepted());

  // Size, place and the output folder are there again the next time.
  FEditor->setGeometry(60, 50, 900, 640);
  Find<QLineEdit>("OutputFolder")->setText(FOutput->filePath("pieces"));
  FEditor->close();
  const QRect Was = FEditor->geometry();
  FEditor.reset();
  FEditor = std::make_unique<TTrackEditor>(*FPlayer);
  FEditor->show();
  QVERIFY(QTest::qWaitForWindowExposed(FEditor.get()));
  QCOMPARE(FEditor->geometry().size(), Was.size());
  QCOMPARE(Find<QLineEdit>("OutputFolder")->text(), FOutput->filePath("pieces"));
  QVERIFY(FBoxes->Shown.empty());
}

// The album's five chapters, as ffmpeg wrote them, are its pieces, titled
// as they are. A file without chapters cannot be planned at them, and the
// list says why; what a file's chapters leave unclear is shown, and its
// pieces still play the file in a row.
void TestTrackEditor::plansAtTheFilesChapters()
{
  const auto ChaptersItem = [this] {
    return qobject_cast<QStandardItemModel*>(Find<QComboBox>("PlanSource")->model())->item(4);
  };
  OpenFile(RadioShow);
  QVERIFY(!ChaptersItem()->isEnabled());
  QVERIFY2(ChaptersItem()->toolTip().contains("no chapters"), qPrintable(ChaptersItem()->toolTip()));

  OpenFile(AlbumChapters);
  QVERIFY(ChaptersItem()->isEnabled());
  MakePieces(4);
  const struct {
    int64_t StartMs, EndMs;
    const char* Title;
  } Chapters[] = {{0, 6400, "Überture"},
                  {6400, 13800, "Ça glisse"},
                  {13800, 19800, "Tre"},
                  {19800, 26800, "Fjärde"},
                  {26800, 30600, "Finale"}};
  QCOMPARE(Model()->rowCount(), 5);
  const int64_t Length = Model()->Clock().SampleCount;
  for (size_t I = 0; I < std::size(Chapters); ++I) {
    const TMarkedPiece& Piece = Model()->Pieces()[I];
    QCOMPARE(Piece.Start, MillisecondsToSamples(Chapters[I].StartMs, Rate));
    QCOMPARE(Piece.End, std::min(MillisecondsToSamples(Chapters[I].EndMs, Rate), Length));
    QCOMPARE(QString::fromStdString(Piece.Title), QString::fromUtf8(Chapters[I].Title));
  }
  QVERIFY(Find<QPlainTextEdit>("ChapterNotes")->toPlainText().isEmpty());

  // A gap and an overlap between the chapters: said, and settled.
  const QString Odd = FOutput->filePath("odd.mp3");
  QCOMPARE(RunShell("printf ';FFMETADATA1\\n"
                    "[CHAPTER]\\nTIMEBASE=1/1000\\nSTART=0\\nEND=5000\\ntitle=A\\n"
                    "[CHAPTER]\\nTIMEBASE=1/1000\\nSTART=6000\\nEND=16000\\ntitle=B\\n"
                    "[CHAPTER]\\nTIMEBASE=1/1000\\nSTART=15000\\nEND=43000\\ntitle=C\\n' > " +
                    Quoted(Odd + ".meta") + " && ffmpeg -nostdin -v error -i " + Quoted(RadioShow) + " -i " +
                    Quoted(Odd + ".meta") + " -map 0:a -map_chapters 1 -c copy " + Quoted(Odd)),
           QString());
  OpenFile(Odd);
  MakePieces(4);
  const QString Notes = Find<QPlainTextEdit>("ChapterNotes")->toPlainText();
  QVERIFY2(Notes.contains("the gap between chapter") && Notes.contains("overlap"), qPrintable(Notes));
  QCOMPARE(Model()->rowCount(), 3);
  QCOMPARE(Model()->Pieces()[0].End, SampleOf(6));
  QCOMPARE(Model()->Pieces()[1].End, SampleOf(15));
  QCOMPARE(Model()->Pieces()[2].Start, SampleOf(15));
  QVERIFY(FBoxes->Shown.empty());
}

void TestTrackEditor::silencePlanTakesTheLongestAndJoinsShortPieces_data()
{
  QTest::addColumn<int>("LongestFor");
  QTest::addColumn<int>("ShortestPiece");
  QTest::addColumn<QString>("Shown");
  QTest::addColumn<int>("Pieces");
  // The pieces at the four pauses last 8.25, 8, 10.5, 8.5 and 7.75 s.
  QTest::newRow("every pause") << 0 << 0 << "4 split points, 5 pieces" << 5;
  QTest::newRow("the longest two, for 3 pieces") << 3 << 0 << "2 split points, 3 pieces" << 3;
  QTest::newRow("pieces under 9 s joined")
      << 0 << 9 << "1 split point, 2 pieces, 3 short ones joined to their neighbours" << 2;
  QTest::newRow("too few pauses for 6 pieces") << 6 << 0 << "Only 4 silences, too few for 6 pieces" << 0;
}

// The choice of the longest silences and the shortest piece show their
// split points as they change, as the sliders do, and plan as shown.
void TestTrackEditor::silencePlanTakesTheLongestAndJoinsShortPieces()
{
  QFETCH(int, LongestFor);
  QFETCH(int, ShortestPiece);
  QFETCH(QString, Shown);
  QFETCH(int, Pieces);
  OpenFile();
  Find<QSpinBox>("LongestPieces")->setValue(std::max(LongestFor, 2));
  Find<QCheckBox>("LongestOnly")->setChecked(LongestFor > 0);
  Find<QSlider>("MinPieceLength")->setValue(ShortestPiece);
  QCOMPARE(Find<QLabel>("SplitPoints")->text(), Shown);
  QCOMPARE(static_cast<int>(View()->PreviewCuts().size()), std::max(Pieces - 1, 0));
  QTest::mouseClick(Find<QPushButton>("MakePieces"), Qt::LeftButton);
  if (Pieces == 0) {
    QCOMPARE(FBoxes->Shown.size(), size_t(1));
    QVERIFY2(FBoxes->Shown[0].Text.contains("too few for 6 pieces"), qPrintable(FBoxes->Shown[0].Text));
    QCOMPARE(Model()->rowCount(), 1);
    return;
  }
  QCOMPARE(Model()->rowCount(), Pieces);
  for (int I = 0; I + 1 < Pieces; ++I)
    QCOMPARE(Model()->Pieces()[static_cast<size_t>(I)].End, View()->PreviewCuts()[static_cast<size_t>(I)]);
  QVERIFY(FBoxes->Shown.empty());
}

// Every 12 s: the cut at 24 s is 1.5 s from the pause after it and the one
// at 36 s lies in one, so both go to the pauses' middles; the one at 12 s
// has none within 2 s and stays. One step of the history takes all back.
void TestTrackEditor::snapsBoundariesIntoThePauses()
{
  OpenFile();
  Find<QLineEdit>("EveryLength")->setText("12");
  MakePieces(1);
  QCOMPARE(Model()->rowCount(), 4);
  const auto Planned = Model()->Pieces();
  Find<QDoubleSpinBox>("SnapWindow")->setValue(2);
  Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(Status(), QString("Snapped 2 of 3 boundaries to the middle of a silence within 2.0 s"));
  const auto& Snapped = Model()->Pieces();
  QCOMPARE(Snapped[0].End, SampleOf(12));
  QVERIFY2(std::abs(Snapped[1].End - SampleOf(PauseMiddles[2])) <= Rate / 50,
           qPrintable(QString::number(Snapped[1].End)));
  QVERIFY2(std::abs(Snapped[2].End - SampleOf(PauseMiddles[3])) <= Rate / 50,
           qPrintable(QString::number(Snapped[2].End)));
  QCOMPARE(Snapped[2].Start, Snapped[1].End);
  QCOMPARE(Snapped[3].Start, Snapped[2].End);

  Key(Qt::Key_Z, Qt::ControlModifier);
  for (size_t I = 0; I < Planned.size(); ++I) {
    QCOMPARE(Model()->Pieces()[I].Start, Planned[I].Start);
    QCOMPARE(Model()->Pieces()[I].End, Planned[I].End);
  }
  QVERIFY(FBoxes->Shown.empty());
}

// A gain typed in dB goes to whole steps, and is undone like any edit. The
// piece written 2 steps louder plays the source's samples times 2^(2/4);
// the pieces without gain are the source's exact samples; a gain beyond
// the frames' range is reported once the pieces are written. Faded, a
// piece rises from far down and falls again, and plays the source between.
void TestTrackEditor::writesEachPieceWithItsGainAndFades()
{
  OpenFile();
  PlanAtPauses();
  TypeInTable(1, TPiecesModel::GainColumn, "3");
  const QModelIndex Gain = Model()->index(1, TPiecesModel::GainColumn);
  QCOMPARE(Gain.data().toString(), QString("+3.0 dB"));
  QCOMPARE(Gain.data(TPiecesModel::SampleRole).toInt(), 2);
  Key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Gain.data().toString(), QString("0.0 dB"));
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(Gain.data(TPiecesModel::SampleRole).toInt(), 2);
  TypeInTable(3, TPiecesModel::GainColumn, "+380 dB");
  QCOMPARE(Model()->index(3, TPiecesModel::GainColumn).data(TPiecesModel::SampleRole).toInt(), 252);

  Key(Qt::Key_Return, Qt::ControlModifier);
  QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>("ShowInFolder")->isVisible(), 30000);
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QVERIFY2(FBoxes->Shown[0].Text.contains("Piece 4, +252 steps (+379.3 dB), ") &&
               FBoxes->Shown[0].Text.contains("granules clamped"),
           qPrintable(FBoxes->Shown[0].Text));

  const std::vector<float> Source = FfmpegFloats(RadioShow);
  const auto& Whole = DecodedSource(TDecoder::Ffmpeg, RadioShow.toStdString());
  const auto& Pieces = Model()->Pieces();
  const std::vector<float> Louder = DecodedFloat(WrittenPiece(1).toStdString());
  QCOMPARE(static_cast<int64_t>(Louder.size()), (Pieces[1].End - Pieces[1].Start) * 2);
  const double Factor = std::pow(2.0, 2 / 4.0);
  double Worst = 0;
  for (size_t I = 0; I < Louder.size(); ++I)
    Worst = std::max(Worst, std::abs(Louder[I] - Source[static_cast<size_t>(Pieces[1].Start) * 2 + I] * Factor));
  QVERIFY2(Worst < 1e-5, qPrintable(QString::number(Worst)));
  for (const int Row : {0, 2, 4}) {
    const auto Played = Decoded(TDecoder::Ffmpeg, WrittenPiece(Row).toStdString());
    const TMarkedPiece& Piece = Pieces[static_cast<size_t>(Row)];
    QCOMPARE(static_cast<int64_t>(Played.size() / 2), Piece.End - Piece.Start);
    QCOMPARE(Mismatches(Played, std::span(Whole).subspan(static_cast<size_t>(Piece.Start) * 2, Played.size()), 0),
             size_t(0));
  }

  // Faded in and out over 2 s: the third piece (16.25 s to 26.75 s) rises
  // from its start to 18.25 s and falls from 24.75 s; the music in it
  // starts at 17.5 s and ends at 25.5 s.
  TypeInTable(3, TPiecesModel::GainColumn, "0");
  Find<QDoubleSpinBox>("FadeIn")->setValue(2);
  Find<QDoubleSpinBox>("FadeOut")->setValue(2);
  Find<QLineEdit>("OutputFolder")->setText(FOutput->filePath("faded"));
  Key(Qt::Key_Return, Qt::ControlModifier);
  QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>("ShowInFolder")->isVisible(), 30000);
  const auto Faded = Decoded(TDecoder::Ffmpeg, WrittenPiece(2).toStdString());
  const double From = static_cast<double>(Pieces[2].Start) / Rate;
  const auto Plain = std::span(Whole).subspan(static_cast<size_t>(Pieces[2].Start) * 2, Faded.size());
  QVERIFY(PeakOf(Faded, 17.5 - From, 17.6 - From) < PeakOf(Plain, 17.5 - From, 17.6 - From) / 4);
  QVERIFY(PeakOf(Faded, 25.2 - From, 25.3 - From) < PeakOf(Plain, 25.2 - From, 25.3 - From) / 2.5);
  const size_t Middle = static_cast<size_t>((19 - From) * Rate) * 2, Span = static_cast<size_t>(5 * Rate) * 2;
  QCOMPARE(Mismatches(std::span(Faded).subspan(Middle, Span), Plain.subspan(Middle, Span), 0), size_t(0));
  // No error; at most what the second piece's gain clamps, said again.
  for (size_t I = 1; I < FBoxes->Shown.size(); ++I)
    QVERIFY2(FBoxes->Shown[I].Icon == QMessageBox::Warning && !FBoxes->Shown[I].Text.contains("Piece 4"),
             qPrintable(FBoxes->Shown[I].Text));
}

void TestTrackEditor::normalizesEachPieceOrTheAlbum_data()
{
  QTest::addColumn<bool>("Album");
  QTest::newRow("each piece") << false;
  QTest::newRow("as an album") << true;
}

// Measured in the background, the pieces get the gains that bring them
// (or the album they make) within half a step of the target, in one step
// of the history; ffmpeg measures what was written.
void TestTrackEditor::normalizesEachPieceOrTheAlbum()
{
  QFETCH(bool, Album);
  constexpr double Target = -20;
  OpenFile();
  PlanAtPauses();
  Find<QDoubleSpinBox>("TargetLoudness")->setValue(Target);
  Find<QCheckBox>("NormalizeAlbum")->setChecked(Album);
  Key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  WaitForStatus("Normalized 5 pieces to -20.0 LUFS");
  QList<int> Steps;
  for (int Row = 0; Row < 5; ++Row)
    Steps << Model()->index(Row, TPiecesModel::GainColumn).data(TPiecesModel::SampleRole).toInt();
  QVERIFY2(std::all_of(Steps.begin(), Steps.end(), [](int Step) { return Step < 0; }),
           "the show is louder than the target");
  Key(Qt::Key_Z, Qt::ControlModifier);
  for (int Row = 0; Row < 5; ++Row)
    QCOMPARE(Model()->index(Row, TPiecesModel::GainColumn).data(TPiecesModel::SampleRole).toInt(), 0);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(Model()->index(4, TPiecesModel::GainColumn).data(TPiecesModel::SampleRole).toInt(), Steps[4]);

  if (Album) {
    // One gain for all: the pieces make the whole show.
    QCOMPARE(Steps.count(Steps[0]), 5);
    const double Reached = FfmpegLoudness(RadioShow) + Steps[0] * trimbrook::DecibelsPerStep;
    QVERIFY2(std::abs(Reached - Target) <= 0.75, qPrintable(QString::number(Reached)));
  } else {
    Key(Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>("ShowInFolder")->isVisible(), 30000);
    for (int Row = 0; Row < 5; ++Row) {
      const double Reached = FfmpegLoudness(WrittenPiece(Row));
      QVERIFY2(std::abs(Reached - Target) <= 0.75, qPrintable(QString("piece %1: %2").arg(Row + 1).arg(Reached)));
    }
  }
  QVERIFY(FBoxes->Shown.empty());
}

// The pieces as chapters of a copy: ffprobe reads the table's times and
// titles back, and the audio is the source's byte for byte. Marked in its
// place, after the user says so, the file has its chapters and the editor
// goes on with it.
void TestTrackEditor::marksThePiecesAsChapters()
{
  OpenFile();
  PlanAtPauses();
  TypeInTable(0, TPiecesModel::TitleColumn, "Opening");
  TypeInTable(2, TPiecesModel::TitleColumn, "Ça va");
  const QString Marked = FOutput->filePath("marked.mp3");
  WhenFileDialogShows(FEditor.get(), Marked);
  Key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  WaitForStatus("Wrote " + Marked + " with 5 chapters");
  const QJsonArray Chapters =
      QJsonDocument::fromJson(RunShell("ffprobe -v error -show_chapters -of json " + Quoted(Marked)).toUtf8())
          .object()["chapters"]
          .toArray();
  QCOMPARE(Chapters.size(), 5);
  const auto Milliseconds = [](const QString& Time) {
    return std::llround(ParseCutTime(Time.toStdString()).Seconds * 1000);
  };
  for (int Row = 0; Row < 5; ++Row) {
    const QJsonObject Chapter = Chapters[Row].toObject();
    QCOMPARE(std::llround(Chapter["start_time"].toString().toDouble() * 1000),
             Milliseconds(Model()->index(Row, TPiecesModel::StartColumn).data().toString()));
    QCOMPARE(std::llround(Chapter["end_time"].toString().toDouble() * 1000),
             Milliseconds(Model()->index(Row, TPiecesModel::EndColumn).data().toString()));
    // Without a title ffprobe names a chapter by its element ID.
    if (const QString Title = Model()->index(Row, TPiecesModel::TitleColumn).data().toString(); !Title.isEmpty())
      QCOMPARE(Chapter["tags"].toObject()["title"].toString(), Title);
  }
  QCOMPARE(AudioBytes(Marked), AudioBytes(RadioShow));
  QVERIFY(FBoxes->Shown.empty());

  const QString Show = FOutput->filePath("show.mp3");
  QVERIFY(QFile::copy(RadioShow, Show));
  OpenFile(Show);
  MakePieces(2);
  FBoxes->Answer = QMessageBox::Yes;
  WhenFileDialogShows(FEditor.get(), Show);
  Key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  WaitForStatus("Wrote " + Show + " with 4 chapters");
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
  QVERIFY2(FBoxes->Shown[0].Text.startsWith("Mark \"show.mp3\" itself"), qPrintable(FBoxes->Shown[0].Text));
  QCOMPARE(RunShell("ffprobe -v error -show_chapters -of csv " + Quoted(Show)).count('\n'), 4);
  QCOMPARE(AudioBytes(Show), AudioBytes(RadioShow));
  // The editor reads the file anew: its chapters are a plan now, and its
  // pieces are written from it.
  const auto Marks = Model()->Pieces();
  MakePieces(4);
  QCOMPARE(Model()->rowCount(), 4);
  for (size_t I = 0; I < Marks.size(); ++I)
    QVERIFY(std::abs(Model()->Pieces()[I].Start - Marks[I].Start) <= Rate / 1000);
  Key(Qt::Key_Return, Qt::ControlModifier);
  QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>("ShowInFolder")->isVisible(), 30000);
  QCOMPARE(DecoderComplaints(WrittenPiece(3)), QString());
  QCOMPARE(FBoxes->Shown.size(), size_t(1));
}

void TestTrackEditor::loadsASavedPlan_data()
{
  QTest::addColumn<bool>("CueSheet");
  QTest::addColumn<int>("Tolerance");  // samples
  QTest::newRow("track list, to the sample") << false << 0;
  QTest::newRow("cue sheet, to 1/75 s") << true << Rate / 75;
}

// File → Load Plan (Ctrl+L) gives back the pieces saved, their titles and,
// from a cue sheet, the album; loading is undone like any edit.
void TestTrackEditor::loadsASavedPlan()
{
  QFETCH(bool, CueSheet);
  QFETCH(int, Tolerance);
  OpenFile();
  PlanAtPauses();
  TypeInTable(1, TPiecesModel::TitleColumn, "Second");
  Find<QLineEdit>("AlbumTitle")->setText("Evening Show");
  const auto Saved = Model()->Pieces();
  const QString Plan = FOutput->filePath(CueSheet ? "show.cue" : "show.txt");
  WhenFileDialogShows(FEditor.get(), Plan);
  Key(Qt::Key_S, CueSheet ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
  WaitForStatus("Saved the plan to");

  MakePieces(2);
  QCOMPARE(Model()->rowCount(), 4);
  Find<QLineEdit>("AlbumTitle")->clear();
  WhenFileDialogShows(FEditor.get(), Plan);
  Key(Qt::Key_L, Qt::ControlModifier);
  QCOMPARE(Model()->rowCount(), 5);
  for (size_t I = 0; I < Saved.size(); ++I) {
    const TMarkedPiece& Loaded = Model()->Pieces()[I];
    QVERIFY2(std::abs(Loaded.Start - Saved[I].Start) <= Tolerance && std::abs(Loaded.End - Saved[I].End) <= Tolerance,
             qPrintable(QString("piece %1: %2 to %3").arg(I + 1).arg(Loaded.Start).arg(Loaded.End)));
    QCOMPARE(Loaded.Title, Saved[I].Title);
  }
  QCOMPARE(Find<QLineEdit>("AlbumTitle")->text(), CueSheet ? QString("Evening Show") : QString());
  Key(Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Model()->rowCount(), 4);
  QVERIFY(FBoxes->Shown.empty());
}

int main(int argc, char* argv[])
{
  SelectMediaBackend();
  InitGlobals();
  TApplication Application(argc, argv);
  TestTrackEditor Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_trackeditor.moc"
