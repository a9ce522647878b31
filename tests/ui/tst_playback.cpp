// The real window with the real player (Qt Multimedia on GStreamer, playing
// into a silent sink where the machine has no sound): Play, the position
// following in the current-time field, Pause, and resuming from the field.
#include "Application.h"
#include "FormMain.h"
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
};

void TestPlayback::playPauseAndResumeFromTheField()
{
  QTemporaryDir Folder;
  const QString Song = Folder.filePath("song.mp3");
  QCOMPARE(MakeMp3(Song, 12, "-b 128"), QString());
  TMessageBoxAnswerer Boxes; // a player failure would show up here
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

int main(int argc, char* argv[])
{
  SelectMediaBackend();
  InitGlobals();
  TApplication Application(argc, argv);
  TestPlayback Test;
  return QTest::qExec(&Test, argc, argv);
}

#include "tst_playback.moc"
