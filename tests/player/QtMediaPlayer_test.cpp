// The player on the real backend, with a 10 s tone encoded by lame.
#include "QtMediaPlayer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr double ToneSeconds = 10;
// How far the reported position may trail the wall clock (the backend takes
// a moment to start) or run ahead of it (it may not: playback is real time).
constexpr double MaxLagSeconds = 0.4;
constexpr double MaxLeadSeconds = 0.15;

bool RunTool(const QString& Program, const QStringList& Arguments)
{
  QProcess Process;
  Process.start(Program, Arguments);
  return Process.waitForFinished(30000) && Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
}

// Lets the backend work for Ms milliseconds, as the window's event loop would.
void RunEventsFor(int Ms)
{
  QEventLoop Loop;
  QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
  Loop.exec();
}

// Runs events until Done() holds or TimeoutMs has passed; true when it held.
bool RunEventsUntil(const std::function<bool()>& Done, int TimeoutMs)
{
  QElapsedTimer Clock;
  Clock.start();
  while (!Done()) {
    if (Clock.elapsed() > TimeoutMs)
      return false;
    RunEventsFor(20);
  }
  return true;
}

std::string FailureOf(const std::function<void()>& Call)
{
  try {
    Call();
  } catch (const std::runtime_error& Error) {
    return Error.what();
  }
  return {};
}

class QtMediaPlayerTest : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    Folder = std::make_unique<QTemporaryDir>();
    const QString Wave = Folder->filePath("tone.wav");
    Tone = Folder->filePath("tone.mp3");
    ASSERT_TRUE(RunTool("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   QString("sine=frequency=440:duration=%1").arg(ToneSeconds), "-ac", "1", "-ar",
                                   "44100", Wave}));
    ASSERT_TRUE(RunTool("lame", {"--quiet", "-b", "128", Wave, Tone}));
    ASSERT_TRUE(RunTool("mpg123", {"--quiet", "--test", Tone})) << "the fixture does not decode";
    VbrTone = Folder->filePath("tone-vbr.mp3");
    ASSERT_TRUE(RunTool("lame", {"--quiet", "-V", "4", Wave, VbrTone}));
  }
  static void TearDownTestSuite() { Folder.reset(); }

  void SetUp() override { Player.SetAutoStart(false); }

  static inline std::unique_ptr<QTemporaryDir> Folder;
  static inline QString Tone;
  static inline QString VbrTone;
  TQtMediaPlayer Player;
};

}  // namespace

TEST_F(QtMediaPlayerTest, WithoutAFileReportsNoMediaAndIgnoresRequests)
{
  EXPECT_EQ(Player.PlayState(), psUndefined);
  Player.Play();
  Player.SetCurrentPosition(3);
  Player.Pause();
  EXPECT_EQ(Player.PlayState(), psUndefined);
  EXPECT_EQ(Player.CurrentPosition(), 0.0);
}

TEST_F(QtMediaPlayerTest, SettingTheFileLoadsItWithoutPlaying)
{
  Player.SetURL(Tone);
  EXPECT_EQ(Player.PlayState(), psReady);
  RunEventsFor(500);
  EXPECT_EQ(Player.PlayState(), psReady);
  EXPECT_EQ(Player.CurrentPosition(), 0.0);
}

TEST_F(QtMediaPlayerTest, AutoStartPlaysAsSoonAsTheFileIsSet)
{
  Player.SetAutoStart(true);
  Player.SetURL(Tone);
  EXPECT_EQ(Player.PlayState(), psPlaying);
}

TEST_F(QtMediaPlayerTest, PlaysPausesAndResumesInRealTime)
{
  Player.SetURL(Tone);
  Player.Play();
  QElapsedTimer Clock;
  Clock.start();
  EXPECT_EQ(Player.PlayState(), psPlaying);
  RunEventsFor(1000);
  const double Played = Clock.elapsed() / 1000.0;
  const double Position = Player.CurrentPosition();
  EXPECT_GT(Position, Played - MaxLagSeconds);
  EXPECT_LT(Position, Played + MaxLeadSeconds);

  Player.Pause();
  EXPECT_EQ(Player.PlayState(), psPaused);
  const double PausedAt = Player.CurrentPosition();
  RunEventsFor(300);
  EXPECT_NEAR(Player.CurrentPosition(), PausedAt, 0.05);

  Player.Play();
  EXPECT_EQ(Player.PlayState(), psPlaying);
  RunEventsFor(400);
  EXPECT_GT(Player.CurrentPosition(), PausedAt + 0.1);
}

TEST_F(QtMediaPlayerTest, PlayAfterASeekStartsThere)
{
  Player.SetURL(Tone);
  Player.SetCurrentPosition(5);
  Player.Play();
  RunEventsFor(300);
  EXPECT_GE(Player.CurrentPosition(), 5.0);
  EXPECT_LT(Player.CurrentPosition(), 5.0 + 0.3 + MaxLeadSeconds);
}

// The backend can seek a VBR file only once it has looked into the file; a
// seek right after the file was set must still take effect, every time.
TEST_F(QtMediaPlayerTest, ASeekRightAfterLoadingTakesEffectOnVbrFiles)
{
  for (int Attempt = 0; Attempt < 5; ++Attempt) {
    Player.SetURL(Attempt % 2 ? Tone : VbrTone);
    Player.SetCurrentPosition(6);
    Player.Play();
    RunEventsFor(300);
    EXPECT_GE(Player.CurrentPosition(), 6.0) << "attempt " << Attempt;
    EXPECT_LT(Player.CurrentPosition(), 6.0 + 0.3 + MaxLeadSeconds) << "attempt " << Attempt;
    Player.Pause();
  }
}

TEST_F(QtMediaPlayerTest, ReachingTheEndReportsStopped)
{
  Player.SetURL(Tone);
  Player.SetCurrentPosition(ToneSeconds - 0.5);
  Player.Play();
  EXPECT_TRUE(RunEventsUntil([&] { return Player.PlayState() != psPlaying; }, 3000));
  EXPECT_EQ(Player.PlayState(), psStopped);

  // Play after the end, as the window does it: back to the start, then play.
  Player.SetCurrentPosition(0);
  Player.Play();
  RunEventsFor(300);
  EXPECT_EQ(Player.PlayState(), psPlaying);
  EXPECT_LT(Player.CurrentPosition(), 0.3 + MaxLeadSeconds);
}

TEST_F(QtMediaPlayerTest, AFileThatCannotBePlayedRaisesTheBackendsMessage)
{
  const QString Noise = Folder->filePath("noise.mp3");
  {
    QFile File(Noise);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QByteArray("This is no audio at all.\n").repeated(400));
  }
  for (const QString& Unplayable : {Noise, Folder->filePath("missing.mp3")}) {
    // Reported by the next request, whatever it is...
    Player.SetURL(Unplayable);
    EXPECT_NE(FailureOf([&] { Player.Play(); }), "") << Unplayable.toStdString();
    // ...by every later request to play...
    EXPECT_NE(FailureOf([&] { Player.SetCurrentPosition(0); }), "");
    EXPECT_NE(FailureOf([&] { Player.Play(); }), "");
    // ...but only once to the window's timer, which reads the state twice a second.
    EXPECT_EQ(FailureOf([&] { Player.PlayState(); }), "");
    EXPECT_EQ(Player.PlayState(), psStopped);
  }

  // A failure that arrives in the background is raised by the next reading.
  Player.SetURL(Noise);
  RunEventsFor(1000);
  EXPECT_NE(FailureOf([&] { Player.PlayState(); }), "");

  // The next file plays as usual.
  Player.SetURL(Tone);
  EXPECT_EQ(Player.PlayState(), psReady);
  Player.Play();
  EXPECT_EQ(Player.PlayState(), psPlaying);
}
