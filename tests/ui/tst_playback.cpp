// The real window with the real player (Qt Multimedia on GStreamer, playing
// into a silent sink where the machine has no sound): Play, the position
// following in the current-time field, Pause, and resuming from the field.
#include "Application.h"
#include "FormMain.h"
#include "MediaPlayer.h"
#include "QtMediaPlayer.h"
#include "TimeEdit.h"
#include "WindowTestSupport.h"
#include "uGlobal.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestPlayback : public QObject {
  Q_OBJECT

private slots:
  void playPauseAndResumeFromTheField();
  void playAfterTheEndStartsAtTheClickedTime();
};

void TestPlayback::playPauseAndResumeFromTheField()
{
  QTemporaryDir Folder;
  const QString Song = Folder.filePath("song.mp3");
  QCOMPARE(MakeMp3(Song, 12, "-b 128"), QString());
  TMessageBoxAnswerer Boxes;  // a player failure would show up here
  TQtMediaPlayer Player;
  TFrmMain Window(Player);
  Window.show();
  QVERIFY(QTest::qWaitForWindowActive(&Window));
  Window.OpenMP3File(Song);
  auto* Play = Window.findChild<QPushButton*>("btnPlay");
  auto* Current = Window.findChild<TTimeEdit*>("EditCurr");
  QVERIFY(Play->isEnabled());

  // The field follows the playing position at each tick.
  QTest::mouseClick(Play, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(Play->text(), QString("Pause"), 5000);
  QTRY_VERIFY_WITH_TIMEOUT(Current->Tag() >= 2, 8000);

  QTest::mouseClick(Play, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(Play->text(), QString("Play"), 5000);
  const int PausedAt = Current->Tag();
  QTest::qWait(1200);
  QCOMPARE(Current->Tag(), PausedAt);

  // Play resumes at the time in the field, not where playback paused.
  Current->setFocus();
  Current->home(false);
  QTest::keyClicks(Current, "000008");
  QTest::mouseClick(Play, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(Play->text(), QString("Pause"), 5000);
  QTRY_VERIFY_WITH_TIMEOUT(Current->Tag() >= 9, 5000);
  QVERIFY(Current->Tag() <= 11);
  QTest::mouseClick(Play, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(Play->text(), QString("Play"), 5000);
  QVERIFY(Boxes.Shown.empty());
}

// Played to its end, the file starts again at a time the user clicks on the
// timeline, not at 0:00.
void TestPlayback::playAfterTheEndStartsAtTheClickedTime()
{
  QTemporaryDir Folder;
  const QString Song = Folder.filePath("song.mp3");
  QCOMPARE(MakeMp3(Song, 12, "-V 4"), QString());
  TMessageBoxAnswerer Boxes;
  TQtMediaPlayer Player;
  TFrmMain Window(Player);
  Window.show();
  QVERIFY(QTest::qWaitForWindowActive(&Window));
  Window.OpenMP3File(Song);
  auto* Play = Window.findChild<QPushButton*>("btnPlay");
  auto* Current = Window.findChild<TTimeEdit*>("EditCurr");
  auto* Strip = Window.findChild<QWidget*>("PaintBox1");

  Current->setFocus();
  Current->home(false);
  QTest::keyClicks(Current, "000010");
  QTest::mouseClick(Play, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(Play->text(), QString("Pause"), 5000);
  QTRY_COMPARE_WITH_TIMEOUT(Play->text(), QString("Play"), 8000);  // the end
  QCOMPARE(Player.PlayState(), int(psStopped));

  // 150 of 400 pixels of 12 s: 4.5 s, so 00:00:04.
  QTest::mouseMove(Strip, QPoint(150, 20));
  QTest::mouseClick(Strip, Qt::LeftButton, {}, QPoint(150, 20));
  QCOMPARE(Current->TimeText(), QString("00:00:04"));
  QTest::mouseClick(Play, Qt::LeftButton);
  // The first tick that sees it playing shows where it plays.
  QTRY_COMPARE_WITH_TIMEOUT(Play->text(), QString("Pause"), 5000);
  QVERIFY2(Current->Tag() >= 4 && Current->Tag() <= 5, qPrintable(Current->TimeText()));
  QTest::mouseClick(Play, Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(Play->text(), QString("Play"), 5000);
  QVERIFY(Boxes.Shown.empty());
}

int main(int argc, char* argv[])
{
  SelectMediaBackend();
  InitGlobals();
  TApplication Application(argc, argv);
  TestPlayback Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_playback.moc"
