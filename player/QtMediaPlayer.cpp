#include "QtMediaPlayer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <stdexcept>

namespace {

// How long an operation waits for the backend to load the file. Loading a
// local MP3 takes a fraction of a second; a backend that takes longer is
// reported rather than waited for.
constexpr int LoadTimeoutMs = 5000;
// How long a seek waits for the backend to learn the file's duration.
constexpr int SeekableTimeoutMs = 1000;

}  // namespace

void SelectMediaBackend()
{
#ifdef Q_OS_LINUX
  // Qt's ffmpeg backend crashes on a machine without an audio device, while
  // GStreamer falls back to a silent sink that keeps real time, so the
  // program also plays (silently) where there is no sound at all.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
#endif
}

TQtMediaPlayer::TQtMediaPlayer(QObject* Parent) : QObject(Parent)
{
  FPlayer.setAudioOutput(&FAudioOutput);
  connect(&FPlayer, &QMediaPlayer::errorOccurred, this, &TQtMediaPlayer::BackendFailed);
  connect(&FPlayer, &QMediaPlayer::durationChanged, this, &TQtMediaPlayer::ApplyPendingSeek);
  connect(&FPlayer, &QMediaPlayer::seekableChanged, this, &TQtMediaPlayer::ApplyPendingSeek);
}

// Qt 6.4's GStreamer backend takes the decoder apart while the player is half
// destroyed, and the decoder's callbacks then reach into the destroyed part.
// Letting go of the media first takes the decoder apart while the player is
// whole.
TQtMediaPlayer::~TQtMediaPlayer()
{
  FPlayer.setSource(QUrl());
}

void TQtMediaPlayer::BackendFailed(QMediaPlayer::Error, const QString& Text)
{
  // The first message names the cause; those after it describe its effects.
  if (FFailure.isEmpty())
    FFailure = Text.isEmpty() ? QStringLiteral("The file cannot be played") : Text;
}

// A file that cannot be played is reported by the first operation after the
// backend says so, and again by every later Play, Pause or seek, which the
// user asked for. Reading the state or position, which the window does twice
// a second, stays quiet after that instead of raising a message on every tick.
void TQtMediaPlayer::ReportFailure(bool Requested)
{
  if (FFailure.isEmpty() || (FFailureReported && !Requested))
    return;
  FFailureReported = true;
  throw std::runtime_error(FFailure.toStdString());
}

// The player loads a file in the background. What needs the loaded file
// waits for it here, handling events meanwhile (the backend reports through
// them), but never longer than LoadTimeoutMs.
void TQtMediaPlayer::WaitUntilLoaded()
{
  QEventLoop Loop;
  QTimer Timeout;
  Timeout.setSingleShot(true);
  connect(&Timeout, &QTimer::timeout, &Loop, &QEventLoop::quit);
  connect(&FPlayer, &QMediaPlayer::mediaStatusChanged, &Loop, &QEventLoop::quit);
  connect(&FPlayer, &QMediaPlayer::errorOccurred, &Loop, &QEventLoop::quit);
  Timeout.start(LoadTimeoutMs);
  while (FPlayer.mediaStatus() == QMediaPlayer::LoadingMedia && FFailure.isEmpty()) {
    if (!Timeout.isActive())
      throw std::runtime_error("The media player did not load the file in time");
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
}

// GStreamer takes a seek into a VBR file only once it knows the file's
// duration: a seek before that fails with a critical message (its segment
// would end before it starts) and playback starts at 0. Loaded is not enough:
// some files tell their duration only once they play. So a seek waits a
// moment for a seekable media of known duration, handling events meanwhile;
// if the duration is still unknown it is kept and made as soon as the
// backend reports one (ApplyPendingSeek), which Play brings about.
bool TQtMediaPlayer::CanSeek() const
{
  return FPlayer.isSeekable() && FPlayer.duration() > 0;
}

void TQtMediaPlayer::ApplyPendingSeek()
{
  if (!FPendingSeek || !CanSeek())
    return;
  const qint64 Position = *FPendingSeek;
  FPendingSeek.reset();
  FPlayer.setPosition(Position);
}

void TQtMediaPlayer::WaitUntilSeekable()
{
  auto Ready = [this] { return CanSeek(); };
  if (Ready() || !FFailure.isEmpty())
    return;
  QEventLoop Loop;
  QTimer Timeout;
  Timeout.setSingleShot(true);
  connect(&Timeout, &QTimer::timeout, &Loop, &QEventLoop::quit);
  connect(&FPlayer, &QMediaPlayer::seekableChanged, &Loop, &QEventLoop::quit);
  connect(&FPlayer, &QMediaPlayer::durationChanged, &Loop, &QEventLoop::quit);
  connect(&FPlayer, &QMediaPlayer::errorOccurred, &Loop, &QEventLoop::quit);
  Timeout.start(SeekableTimeoutMs);
  while (!Ready() && FFailure.isEmpty() && Timeout.isActive())
    Loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TQtMediaPlayer::SetAutoStart(bool AutoStart)
{
  FAutoStart = AutoStart;
}

// The player reads the file through a QFile opened here rather than by its
// name. Given a name, Qt 6.4's GStreamer backend starts the decoding thread
// and then seeks from this thread, and the two deadlock when the decoder
// finds the stream before the seek is through. Fed from a QFile, the decoder
// gets its first bytes from this thread's event loop, after the seek.
void TQtMediaPlayer::SetURL(const QString& FileName)
{
  FStarted = false;
  FPendingSeek.reset();
  auto File = FileName.isEmpty() ? nullptr : std::make_unique<QFile>(FileName);
  // Letting go of the previous media first clears its duration and
  // seekability, so that a seek waits for the new file's (see
  // WaitUntilSeekable) instead of trusting the old file's.
  FPlayer.setSource(QUrl());
  // The backend finishes taking the previous media's decoder apart in events
  // of its own. Set up before those ran, the new file now and then got the
  // old decoder's end of stream reported as its own failure ("No valid
  // frames found before end of stream": 6 of 40 runs of a test that
  // switches files five times), so they run first, and what they report is
  // not the new file's.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  FFailure.clear();
  FFailureReported = false;
  if (File && File->open(QIODevice::ReadOnly)) {
    FPlayer.setSourceDevice(File.get(), QUrl::fromLocalFile(FileName));
  } else {
    FPlayer.setSource(QUrl());
    if (File)
      FFailure = File->errorString();
  }
  FFile = std::move(File);  // the previous file closes once the player has let go of it
  if (FAutoStart)
    Play();
}

int TQtMediaPlayer::PlayState()
{
  ReportFailure(false);
  if (!FFile)
    return psUndefined;
  if (!FFailure.isEmpty())
    return psStopped;  // nothing plays, whatever the backend's state says
  switch (FPlayer.playbackState()) {
  case QMediaPlayer::PlayingState: return psPlaying;
  case QMediaPlayer::PausedState: return psPaused;
  case QMediaPlayer::StoppedState: break;
  }
  return FStarted ? psStopped : psReady;
}

void TQtMediaPlayer::Play()
{
  if (!FFile)
    return;
  WaitUntilLoaded();
  ReportFailure(true);
  FStarted = true;
  FPlayer.play();
}

void TQtMediaPlayer::Pause()
{
  if (!FFile)
    return;
  WaitUntilLoaded();
  ReportFailure(true);
  FPlayer.pause();
}

double TQtMediaPlayer::CurrentPosition()
{
  ReportFailure(false);
  if (FPendingSeek)
    return *FPendingSeek / 1000.0;  // where playback is about to be
  return FPlayer.position() / 1000.0;
}

void TQtMediaPlayer::SetCurrentPosition(double Seconds)
{
  if (!FFile)
    return;
  WaitUntilLoaded();
  ReportFailure(true);
  WaitUntilSeekable();
  ReportFailure(true);
  FPendingSeek = qRound64(Seconds * 1000);
  ApplyPendingSeek();
}
