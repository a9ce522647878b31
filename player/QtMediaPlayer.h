// The media player on Qt Multimedia: a QMediaPlayer playing into the default
// audio output.
#pragma once

#include "MediaPlayer.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QObject>
#include <memory>
#include <optional>

// Chooses Qt's GStreamer media backend unless QT_MEDIA_BACKEND is already
// set. Call it in main() before the application object is created: Qt picks
// its backend once, when the first player is made.
void SelectMediaBackend();

class TQtMediaPlayer : public QObject, public TMediaPlayer {
public:
  explicit TQtMediaPlayer(QObject* Parent = nullptr);
  ~TQtMediaPlayer() override;

  void SetAutoStart(bool AutoStart) override;
  void SetURL(const QString& FileName) override;
  int PlayState() override;
  void Play() override;
  void Pause() override;
  double CurrentPosition() override;
  void SetCurrentPosition(double Seconds) override;

private:
  void BackendFailed(QMediaPlayer::Error Error, const QString& Text);
  void WaitUntilLoaded();
  void WaitUntilSeekable();
  bool CanSeek() const;
  void ApplyPendingSeek();
  void ReportFailure(bool Requested);

  // Declared in this order so that the player goes before its output and
  // before the file it reads.
  std::unique_ptr<QFile> FFile;  // the file set, open for the player; none when no file is set
  QAudioOutput FAudioOutput;
  QMediaPlayer FPlayer;
  bool FAutoStart = false;
  bool FStarted = false;  // played since the file was set: tells stopped from ready
  QString FFailure;       // the backend's first error for the current file
  bool FFailureReported = false;
  std::optional<qint64> FPendingSeek;  // ms: a seek waiting for the backend to know the duration
};
