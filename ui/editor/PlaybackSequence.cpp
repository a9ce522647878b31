/*
 * Plays the file through the media player and decides by polling when to stop it. PlayFrom and
 * StartStretch set the position, start the player and hand over to Watch, which runs on the FWatch
 * timer. At the end of a stretch Watch drops it from FStretches and lets the single-shot FBreath
 * timer start the next one. With FStretches empty, Watch waits only for the player to stop by
 * itself.
 */
#include "PlaybackSequence.h"

#include "ErrorHandler.h"
#include "MediaPlayer.h"

namespace {
// How often the position is read while a stretch plays: a stretch ends at
// most this much late.
constexpr int WatchIntervalMs = 15;
// How long a player may take to begin playing.
constexpr int StartGraceMs = 2000;
}  // namespace

TPlaybackSequence::TPlaybackSequence(TMediaPlayer& Player, QObject* Parent) : QObject(Parent), FPlayer(Player)
{
  FWatch.setInterval(WatchIntervalMs);
  connect(&FWatch, &QTimer::timeout, this, [this] { RunHandler([this] { Watch(); }); });
  FBreath.setSingleShot(true);
  FBreath.setInterval(BreathMs);
  connect(&FBreath, &QTimer::timeout, this, [this] { RunHandler([this] { StartStretch(); }); });
}

void TPlaybackSequence::PlayFrom(double Seconds)
{
  FStretches.clear();
  FBreath.stop();
  FBreathing = false;
  FPlayer.SetCurrentPosition(Seconds);
  FPlayer.Play();
  StartWatching();
}

void TPlaybackSequence::StartWatching()
{
  FSeenPlaying = false;
  FSinceStart.start();
  FWatch.start();
}

void TPlaybackSequence::PlayStretches(std::vector<TStretch> Stretches)
{
  FBreath.stop();
  FBreathing = false;
  FStretches = std::move(Stretches);
  if (FStretches.empty())
    return;
  StartStretch();
}

void TPlaybackSequence::StartStretch()
{
  FBreathing = false;
  FPlayer.SetCurrentPosition(FStretches.front().From);
  FPlayer.Play();
  StartWatching();
}

void TPlaybackSequence::Pause()
{
  FWatch.stop();
  FBreath.stop();
  FBreathing = false;
  FStretches.clear();
  if (FPlayer.PlayState() == psPlaying)
    FPlayer.Pause();
}

bool TPlaybackSequence::Playing()
{
  return FBreathing || FWatch.isActive();
}

double TPlaybackSequence::Position()
{
  return FPlayer.CurrentPosition();
}

void TPlaybackSequence::Watch()
{
  if (FPlayer.PlayState() != psPlaying) {
    // Until the player was seen playing, not playing counts as still starting, for up to 2000 ms;
    // after that Ended is emitted as for a finished file.
    if (!FSeenPlaying && FSinceStart.elapsed() < StartGraceMs)
      return;
    // The file ended (or another program took the sound away).
    FWatch.stop();
    FStretches.clear();
    emit Ended();
    return;
  }
  FSeenPlaying = true;
  if (FStretches.empty() || FPlayer.CurrentPosition() < FStretches.front().To)
    return;
  FPlayer.Pause();
  FStretches.erase(FStretches.begin());
  if (FStretches.empty()) {
    FWatch.stop();
    emit Ended();
    return;
  }
  FWatch.stop();
  // With the watch stopped, this flag alone keeps Playing() true through the 350 ms between two
  // stretches.
  FBreathing = true;
  FBreath.start();
}
