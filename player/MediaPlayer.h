// The seven operations the main window uses on its media player. The window
// receives no events from the player: it reads the state whenever it needs it.
#pragma once

#include <QString>

// Values returned by TMediaPlayer::PlayState().
enum TPlayState : int {
  psUndefined = 0,  // no file set
  psStopped = 1,    // no longer playing: stopped, or at the end of the media
  psPaused = 2,
  psPlaying = 3,
  psReady = 10,  // a file is loaded and has not been played yet
};

// Every operation may throw a std::runtime_error carrying the backend's
// message (for instance when the file cannot be played).
class TMediaPlayer {
public:
  virtual ~TMediaPlayer() = default;

  virtual void SetAutoStart(bool AutoStart) = 0;     // false: SetURL only loads
  virtual void SetURL(const QString& FileName) = 0;  // the file to play
  virtual int PlayState() = 0;                       // a TPlayState value
  virtual void Play() = 0;                           // from the current position
  virtual void Pause() = 0;                          // keeps the position
  virtual double CurrentPosition() = 0;              // seconds from the start
  virtual void SetCurrentPosition(double Seconds) = 0;
};
