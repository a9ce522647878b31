// Dragging the program icon with the mouse, through Qt's real drag and drop
// on an X server: only after a double-click can the icon be picked up, and
// only OK takes it.
#include "uABOUT.h"

#include <QDrag>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QPoint CentreIn(const QWidget* window, const char* name)
{
  const auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
  if (!control)
    qFatal("no control %s", name);
  return control->mapTo(window, control->rect().center());
}

// A drag runs its own event loop until the mouse is let go. Should a drag
// start where none is expected, this lets go after a while, again and again,
// so that the test fails instead of hanging.
void KeepLettingGoOfStrayDrags(TFrmAbout& window)
{
  auto* watchdog = new QTimer(&window);
  QObject::connect(watchdog, &QTimer::timeout, &window, [&window] {
    if (window.findChild<QDrag*>())
      QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 195));
  });
  watchdog->start(1000);
}

void DoubleClickIcon(TFrmAbout& window)
{
  QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, CentreIn(&window, "ProgramIcon"));
}

// Presses on the icon and, once the drag (if any) runs its own event loop,
// moves the mouse to the target and lets go there.
void PressIconAndReleaseOn(TFrmAbout& window, const char* target)
{
  QWindow* handle = window.windowHandle();
  const QPoint from = CentreIn(&window, "ProgramIcon");
  const QPoint to = CentreIn(&window, target);
  QTimer::singleShot(50, &window, [handle, from, to] {
    QTest::mouseMove(handle, from + QPoint(8, 0));
    QTest::mouseMove(handle, to - QPoint(4, 0));
    QTest::mouseMove(handle, to);
    QTimer::singleShot(50, handle, [handle, to] { QTest::mouseRelease(handle, Qt::LeftButton, {}, to); });
  });
  QTest::mousePress(handle, Qt::LeftButton, {}, from);
  QTest::qWait(200);  // lets a release that found no drag arrive
}

bool Animating(const TFrmAbout& window)
{
  return window.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive();
}

QRect PictureGeometry(const TFrmAbout& window)
{
  return window.findChild<QLabel*>(QStringLiteral("imgEggs"))->geometry();
}

}  // namespace

class TestAboutDrag : public QObject {
  Q_OBJECT

private slots:
  void init()
  {
    FWindow = std::make_unique<TFrmAbout>();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    KeepLettingGoOfStrayDrags(*FWindow);
  }

  void cleanup() { FWindow.reset(); }

  void iconCannotBeDraggedBeforeDoubleClick()
  {
    PressIconAndReleaseOn(*FWindow, "btnOK");
    QVERIFY(!Animating(*FWindow));
    QCOMPARE(PictureGeometry(*FWindow), QRect(229, 40, 1, 1));
  }

  void iconDroppedElsewhereChangesNothing()
  {
    DoubleClickIcon(*FWindow);
    for (const char* target : {"lblCopyright", "lblAppWebsite", "ProgramIcon"})
      PressIconAndReleaseOn(*FWindow, target);
    QVERIFY(!Animating(*FWindow));
    QCOMPARE(PictureGeometry(*FWindow), QRect(229, 40, 1, 1));
  }

  void iconDroppedOnOkStartsTheAnimation()
  {
    DoubleClickIcon(*FWindow);
    PressIconAndReleaseOn(*FWindow, "btnOK");
    QVERIFY(Animating(*FWindow));
    QCOMPARE(PictureGeometry(*FWindow), QRect(235, 40, 86, 116));
  }

private:
  std::unique_ptr<TFrmAbout> FWindow;
};

QTEST_MAIN(TestAboutDrag)
#include "test_about_drag.moc"
