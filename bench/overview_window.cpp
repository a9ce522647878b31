// The real window with the real player opens FILE and waits for the
// timeline's overview: prints the milliseconds from the start of opening to
// the first overview and to the exact one, then quits. Under /usr/bin/time -v
// its largest resident set is the memory of the window with the file open.
//
//   QT_QPA_PLATFORM=offscreen trimbrook-bench-overview-window FILE
#include "Application.h"
#include "FormMain.h"
#include "QtMediaPlayer.h"
#include "Timeline.h"
#include "uGlobal.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
  SelectMediaBackend();
  InitGlobals();
  TApplication Application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  TQtMediaPlayer Player;
  TFrmMain Window(Player);
  Window.show();
  auto* Strip = Window.findChild<TTimeline*>("PaintBox1");
  QElapsedTimer Clock;
  qint64 First = -1;
  QObject::connect(Strip, &TTimeline::OverviewShown, &Application, [&](bool Exact) {
    if (First < 0)
      First = Clock.elapsed();
    if (Exact) {
      std::printf("first overview after %lld ms, exact after %lld ms\n", static_cast<long long>(First),
                  static_cast<long long>(Clock.elapsed()));
      QTimer::singleShot(0, &Application, &QApplication::quit);
    }
  });
  QTimer::singleShot(0, &Window, [&] {
    Clock.start();
    Window.OpenMP3File(QString::fromLocal8Bit(argv[1]));
    std::printf("analysed and opened after %lld ms\n", static_cast<long long>(Clock.elapsed()));
  });
  return Application.exec();
}
