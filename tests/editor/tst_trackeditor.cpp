// The track editor driven as a user drives it, with the real player, on a
// radio show made by lame at test time (five passages with pauses of 2.5 s
// between them): planning at the pauses, dragging, undoing, typing a time,
// writing, hearing a cut, zooming down to the samples. What it writes is
// checked with ffmpeg against the source, sample by sample.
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
#include "decoding.h"
#include "uGlobal.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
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

}  // namespace

class TestTrackEditor : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void init();
  void cleanup();

  void cutsARadioShowAtItsPauses();
  void cancelledWritingLeavesNothing();
  void takenNamesAreReplacedOnlyWhenTheUserSaysSo();
  void zoomedInItShowsTheSamplesThemselves();
  void everyEditIsUndone_data();
  void everyEditIsUndone();
  void hearingACutPlaysBothSidesOfIt();
  void remembersItsPlaceAndOpensDroppedFiles();
  void levelsTheMainWindowKeptShowAtOnce();

private:
  void CreateEditor();
  void OpenRadioShow(const QString& Show = RadioShow);
  void PlanAtPauses();
  void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
  void TypeInTable(int Row, int Column, const QString& Text);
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

void TestTrackEditor::OpenRadioShow(const QString& Show)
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

void TestTrackEditor::Key(int Key, Qt::KeyboardModifiers Modifiers)
{
  QTest::keyClick(FEditor.get(), static_cast<Qt::Key>(Key), Modifiers);
}

// Types into a cell as a user does: F2, the text, Return.
void TestTrackEditor::TypeInTable(int Row, int Column, const QString& Text)
{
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

int TestTrackEditor::XOf(int64_t Sample) const
{
  return static_cast<int>(std::lround((static_cast<double>(Sample) - View()->From()) / View()->SamplesPerPixel()));
}

// ---------------------------------------------------------------------------

void TestTrackEditor::cutsARadioShowAtItsPauses()
{
  OpenRadioShow();
  PlanAtPauses();
  const std::vector<TPiece> Planned = Model()->Pieces();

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
  OpenRadioShow(LongShow);
  Find<QComboBox>("PlanSource")->setCurrentIndex(1);
  Find<QLineEdit>("EveryLength")->setText("0.5");
  QTest::mouseClick(Find<QPushButton>("MakePieces"), Qt::LeftButton);
  QCOMPARE(Model()->rowCount(), 2583);
  Find<QLineEdit>("OutputFolder")->setText(FOutput->filePath("new/deeper"));

  auto* Cancel = Find<QPushButton>("CancelWriting");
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

void TestTrackEditor::takenNamesAreReplacedOnlyWhenTheUserSaysSo()
{
  OpenRadioShow();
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
  OpenRadioShow();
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
  OpenRadioShow();
  PlanAtPauses();
  QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(XOf(SampleOf(20)), 120));
  Key(Qt::Key_BracketLeft);  // the boundary nearest the position, where the third piece starts
  QCOMPARE(View()->SelectedBoundary(), std::optional<size_t>(2));
  const std::vector<TPiece> Before = Model()->Pieces();

  Key(KeyPressed, Qt::KeyboardModifiers(Modifiers));
  const std::vector<TPiece> After = Model()->Pieces();
  QCOMPARE(Model()->rowCount(), Pieces);
  if (ThirdStartMoves != 0) {
    QCOMPARE(After[2].Start, Before[2].Start + ThirdStartMoves);
    QCOMPARE(After[1].End, After[2].Start);
  }
  auto Stretches = [](const std::vector<TPiece>& Of) {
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
  OpenRadioShow();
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

int main(int argc, char* argv[])
{
  SelectMediaBackend();
  InitGlobals();
  TApplication Application(argc, argv);
  TestTrackEditor Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_trackeditor.moc"
