// A player that plays nothing: it reports the states a test scripts and
// records every call, so the window's timer and playback logic can be driven
// through exact state sequences.
#pragma once

#include "MediaPlayer.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <stdexcept>

class TFakeMediaPlayer : public TMediaPlayer {
public:
  int State = psUndefined;     // reported by PlayState() once NextStates is used up
  std::deque<int> NextStates;  // reported first, one per PlayState() call
  double Position = 0;         // reported by CurrentPosition()
  QString FailWith;            // when set, every call throws it
  QStringList Calls;           // e.g. "SetAutoStart(false)", "SetURL(/a.mp3)", "Play"

  void SetAutoStart(bool AutoStart) override { Record(QString("SetAutoStart(%1)").arg(AutoStart ? "true" : "false")); }
  void SetURL(const QString& FileName) override { Record("SetURL(" + FileName + ")"); }
  int PlayState() override
  {
    Record("PlayState");
    if (NextStates.empty())
      return State;
    const int Next = NextStates.front();
    NextStates.pop_front();
    return Next;
  }
  void Play() override { Record("Play"); }
  void Pause() override { Record("Pause"); }
  double CurrentPosition() override
  {
    Record("CurrentPosition");
    return Position;
  }
  void SetCurrentPosition(double Seconds) override { Record(QString("SetCurrentPosition(%1)").arg(Seconds)); }

  // The calls other than the many PlayState reads, which tests rarely care about.
  QStringList Actions() const
  {
    QStringList Result = Calls;
    Result.removeAll("PlayState");
    return Result;
  }

private:
  void Record(const QString& Call)
  {
    Calls << Call;
    if (!FailWith.isEmpty())
      throw std::runtime_error(FailWith.toStdString());
  }
};
