// Playback for the editor through the media player interface: from a
// position on, or stretches of the file in a row (a piece, or the two
// seconds before a cut and the two after it, with a breath between them so
// the ear hears where the cut falls). The player reports no events, so the
// sequence watches its position a few dozen times a second and stops each
// stretch at its end.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

class TMediaPlayer;

class TPlaybackSequence : public QObject {
  Q_OBJECT
public:
  struct TStretch {
    double From = 0;  // seconds
    double To = 0;
  };
  // The pause between two stretches, in milliseconds.
  static constexpr int BreathMs = 350;

  TPlaybackSequence(TMediaPlayer& Player, QObject* Parent = nullptr);

  // Plays from Seconds on until paused or the file ends.
  void PlayFrom(double Seconds);
  // Plays the stretches one after another, then pauses.
  void PlayStretches(std::vector<TStretch> Stretches);
  void Pause();
  // Whether the player plays, or is between two stretches.
  bool Playing();
  // Where the player is, in seconds.
  double Position();

signals:
  // Playback stopped by itself: the last stretch or the file ended.
  void Ended();

private:
  void Watch();
  void StartStretch();
  void StartWatching();

  TMediaPlayer& FPlayer;
  std::vector<TStretch> FStretches;  // still to play, the current one first
  bool FBreathing = false;
  // The player starts in the background: until it reports playing, a
  // state of not playing means it has not begun yet, not that it ended.
  bool FSeenPlaying = false;
  QElapsedTimer FSinceStart;
  QTimer FWatch;
  QTimer FBreath;
};
