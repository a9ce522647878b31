// The real track editor with the real player, timed on FILE (offscreen):
//
//   trimbrook-bench-editor zoom FILE     from the whole file down to 1 s a view,
//                                        halving each step, then 120 scroll steps
//                                        at that zoom, one every 16 ms
//   trimbrook-bench-editor memory FILE   the editor on FILE until its levels are
//                                        exact; then its largest resident set
//   trimbrook-bench-editor main FILE     the same for the main window alone
//
// Each zoom or scroll step is a real wheel event sent to the detail view and
// the repaint it asks for: its "frame time" is how long the window takes to
// answer the input. Meanwhile a 1 ms timer measures how late the event loop
// runs, which is what a user feels while the samples decode behind it.
#include "Application.h"
#include "FormMain.h"
#include "LevelsWorker.h"
#include "QtMediaPlayer.h"
#include "Timeline.h"
#include "TrackEditor.h"
#include "WaveformView.h"
#include "uGlobal.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// How late the event loop runs: the longest gap between two ticks of a
// 1 ms timer, beyond the millisecond.
class TLagProbe {
public:
  TLagProbe()
  {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(1);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      const qint64 Now = FClock.nsecsElapsed();
      FWorst = std::max(FWorst, Now - FLast);
      FLast = Now;
    });
  }
  void Start()
  {
    FClock.start();
    FLast = 0;
    FWorst = 0;
    FTimer.start();
  }
  double WorstMs() const { return FWorst / 1e6; }

private:
  QTimer FTimer;
  QElapsedTimer FClock;
  qint64 FLast = 0;
  qint64 FWorst = 0;
};

void Run(qint64 Ms)
{
  QElapsedTimer Clock;
  Clock.start();
  while (Clock.elapsed() < Ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Runs the events until Done, at most Ms; how long it took.
template <class Condition>
double RunUntil(Condition Done, qint64 Ms)
{
  QElapsedTimer Clock;
  Clock.start();
  while (!Done() && Clock.elapsed() < Ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  return Clock.nsecsElapsed() / 1e6;
}

// The wheel turned by Steps notches over the middle of the view, and the
// frame it asks for; how long both took, in ms.
double Wheel(TWaveformView* View, int Steps, Qt::KeyboardModifiers Modifiers)
{
  QElapsedTimer Clock;
  Clock.start();
  const QPointF At(View->width() / 2.0, View->height() / 2.0);
  QWheelEvent Turn(At, View->mapToGlobal(At), QPoint(), QPoint(0, 120 * Steps), Qt::NoButton, Modifiers,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(View, &Turn);
  View->repaint();
  return Clock.nsecsElapsed() / 1e6;
}

struct TSummary {
  double Median = 0, Worst = 0;
};

TSummary Summary(std::vector<double> Times)
{
  if (Times.empty())
    return {};
  std::sort(Times.begin(), Times.end());
  return {Times[Times.size() / 2], Times.back()};
}

long ResidentPeakMb()
{
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmHWM:", 0) == 0)
      return std::stol(Line.substr(6)) / 1024;
  return -1;
}

int Zoom(TTrackEditor& Editor)
{
  auto* View = Editor.findChild<TWaveformView*>("Detail");
  auto* Levels = Editor.findChild<TLevelsWorker*>();
  const double Exact = RunUntil([&] { return Levels->Finished(); }, 600000);
  std::printf("exact levels after %.0f ms\n", Exact);
  const double Rate = 44100;
  TLagProbe Probe;
  Probe.Start();
  Run(500);
  std::printf("idle: the event loop runs at most %.1f ms late\n", Probe.WorstMs());

  // Down from the whole file to a second a view, a notch at a time.
  std::vector<double> Frames, ToExact;
  Probe.Start();
  while (View->SamplesPerPixel() * View->width() > Rate) {
    Frames.push_back(Wheel(View, 3, Qt::ControlModifier));  // three notches: 1.25^3, about twice
    if (View->SamplesPerPixel() < View->FinestLevels())
      ToExact.push_back(RunUntil([&] { return View->ShowsExactly(); }, 10000));
    else
      Run(16);
  }
  const TSummary Zoomed = Summary(Frames);
  const TSummary Decoded = Summary(ToExact);
  std::printf("zoom, %zu steps to %.2f s a view: frame median %.1f ms, worst %.1f ms; samples decoded in a median "
              "%.1f ms, worst %.1f ms; event loop at most %.1f ms late\n",
              Frames.size(), View->SamplesPerPixel() * View->width() / Rate, Zoomed.Median, Zoomed.Worst,
              Decoded.Median, Decoded.Worst, Probe.WorstMs());

  // Scrolling on at that zoom, a notch every 16 ms, as fast as a wheel turns.
  Frames.clear();
  int ExactFrames = 0;
  Probe.Start();
  for (int Step = 0; Step < 120; ++Step) {
    Frames.push_back(Wheel(View, -1, Qt::NoModifier));
    ExactFrames += View->ShowsExactly() ? 1 : 0;
    Run(16);
  }
  const double Settled = RunUntil([&] { return View->ShowsExactly(); }, 10000);
  const TSummary Scrolled = Summary(Frames);
  std::printf("scroll, 120 steps of 1/8 view: frame median %.1f ms, worst %.1f ms; %d frames showed decoded "
              "samples at once; exact %.1f ms after the last; event loop at most %.1f ms late\n",
              Scrolled.Median, Scrolled.Worst, ExactFrames, Settled, Probe.WorstMs());
  return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
  SelectMediaBackend();
  InitGlobals();
  TApplication Application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s zoom|memory|main FILE\n", argv[0]);
    return 2;
  }
  const std::string Mode = argv[1];
  const QString File = QString::fromLocal8Bit(argv[2]);
  TQtMediaPlayer Player;
  if (Mode == "main") {
    TFrmMain Window(Player);
    Window.show();
    Window.OpenMP3File(File);
    auto* Strip = Window.findChild<TTimeline*>("PaintBox1");
    RunUntil([&] { return Strip->Overview() && Strip->Overview()->Exact; }, 1200000);
    std::printf("main window: largest resident set %ld MB\n", ResidentPeakMb());
    return 0;
  }
  TTrackEditor Editor(Player);
  Editor.resize(1200, 760);
  Editor.ShowFile(File);
  if (Mode == "zoom")
    return Zoom(Editor);
  auto* Levels = Editor.findChild<TLevelsWorker*>();
  const double Exact = RunUntil([&] { return Levels->Finished(); }, 1200000);
  std::printf("editor: exact levels after %.0f ms, largest resident set %ld MB\n", Exact, ResidentPeakMb());
  return 0;
}
