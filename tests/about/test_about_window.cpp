// The About window under the offscreen platform: layout and texts, links,
// the drop that starts the hidden animation, the animation itself, closing
// and reopening.
#include "ProgramRandom.h"
#include "uABOUT.h"
#include "uGlobal.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

namespace {

constexpr const char* IconMimeType = "application/x-trimbrook-control";

// The labels in the window's creation order, which fixes the order in which
// the animation draws their random numbers.
constexpr std::array<const char*, 9> LabelsInCreationOrder = {
    "lblVersion", "lblCopyright",   "lblAppWebsiteC", "lblAppSupportC", "lblAppcustom",
    "Label1",     "lblProductName", "lblAppWebsite",  "lblAppSupport",
};

template <class T>
T* Control(const QWidget& window, const char* name)
{
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  if (!control)
    qFatal("no control %s", name);
  return control;
}

QLabel* Label(const QWidget& window, const char* name)
{
  return Control<QLabel>(window, name);
}

QPushButton* OkButton(const QWidget& window)
{
  return Control<QPushButton>(window, "btnOK");
}

QTimer* AnimationTimer(const QWidget& window)
{
  return Control<QTimer>(window, "Timer1");
}

// How many pixels a text darkens when drawn in a font: a bold font must
// darken clearly more than the same font in regular weight.
int InkOf(const QFont& font, const QString& text)
{
  QImage image(300, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
  painter.end();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ink += 255 - qGray(image.pixel(x, y));
  return ink;
}

QColor TextColour(const QWidget* widget)
{
  return widget->palette().color(QPalette::WindowText);
}

// Sends what a drag over a widget and a drop on it deliver: enter, move,
// drop. Returns whether the widget took the drop. Qt itself withholds the
// drop from a widget that refused the drag's entry.
bool DragOnto(QWidget* target, const QString& mimeType, const QByteArray& payload)
{
  QMimeData data;
  data.setData(mimeType, payload);
  const QPoint centre = target->rect().center();
  QDragEnterEvent enter(centre, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(centre, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(centre, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return enter.isAccepted() && drop.isAccepted();
}

bool DropIconOnOk(const QWidget& window)
{
  return DragOnto(OkButton(window), QString::fromLatin1(IconMimeType), "ProgramIcon");
}

std::unique_ptr<TFrmAbout> ShownWindow()
{
  auto window = std::make_unique<TFrmAbout>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get()))
    qFatal("the About window was not shown");
  return window;
}

// Where the animation leaves things after some ticks, worked out from the
// same generator state by following the steps one by one.
struct TAnimationState {
  std::array<int, LabelsInCreationOrder.size()> LabelLeft;
  QColor ProductNameColour;
  int OkTop;
};

TAnimationState ExpectedAfterTicks(const QWidget& window, std::uint64_t generatorState, int ticks)
{
  TAnimationState state;
  for (size_t i = 0; i < LabelsInCreationOrder.size(); ++i)
    state.LabelLeft[i] = Label(window, LabelsInCreationOrder[i])->x();
  state.ProductNameColour = TextColour(Label(window, "lblProductName"));
  state.OkTop = OkButton(window)->y();

  const std::uint64_t saved = ProgramRandomState();
  SetProgramRandomState(generatorState);
  int okStep = 2;
  std::array<int, LabelsInCreationOrder.size()> labelStep{};
  for (int tick = 0; tick < ticks; ++tick) {
    if (okStep > 0) {
      const int red = ProgramRandom(255);
      const int green = ProgramRandom(255);
      const int blue = ProgramRandom(255);
      state.ProductNameColour = QColor(red, green, blue);
    }
    state.OkTop += okStep;
    for (size_t i = 0; i < labelStep.size(); ++i) {
      if (labelStep[i] == 0)
        labelStep[i] = ProgramRandom(9) - 4;
      if (ProgramRandom(5) == 0) {
        state.LabelLeft[i] += labelStep[i];
        labelStep[i] = -labelStep[i];
      }
    }
    okStep = -okStep;
  }
  SetProgramRandomState(saved);
  return state;
}

}  // namespace

class TestAboutWindow : public QObject {
  Q_OBJECT

private slots:
  void init()
  {
    TFrmAbout::OpenUrl = [this](const QUrl& url) {
      FOpened.append(url);
      return FOpenSucceeds;
    };
    FOpened.clear();
    FOpenSucceeds = true;
  }

  void cleanupTestCase() { TFrmAbout::OpenUrl = QDesktopServices::openUrl; }

  void windowIsFixedWhiteAndTitled()
  {
    const auto window = ShownWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("About Varnholt Trimbrook"));
    QCOMPARE(window->size(), QSize(342, 211));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(Control<QWidget>(*window, "Panel1")->geometry(), QRect(8, 10, 328, 165));
    QCOMPARE(QFontInfo(window->font()).pixelSize(), 11);
    const QLabel* productName = Label(*window, "lblProductName");
    QCOMPARE(QFontInfo(productName->font()).pixelSize(), 13);
    QFont regular = productName->font();
    regular.setBold(false);
    QVERIFY(InkOf(productName->font(), productName->text()) > InkOf(regular, productName->text()) * 6 / 5);
  }

  void controlsShowTheirTextsAtTheirPlaces_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, int left, int top, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(name) << QPoint(left, top) << QString::fromUtf8(text);
    };
    row("lblProductName", 65, 12, AppTitle);
    row("Label1", 65, 34, "Version");
    row("lblVersion", 106, 34, AppVersion);
    row("lblAppcustom", 65, 42, AppCustomText);
    row("lblCopyright", 8, 70, AppVendor);
    row("lblAppWebsiteC", 10, 102, "Website");
    row("lblAppWebsite", 61, 102, AppHomePage);
    row("lblAppSupportC", 10, 131, "Support");
    row("lblAppSupport", 61, 131, AppSupportEmail);
  }

  // Each label sits at its place with its whole text visible: no font,
  // including a fallback for Tahoma, may cut a text off.
  void controlsShowTheirTextsAtTheirPlaces()
  {
    QFETCH(QString, name);
    QFETCH(QPoint, place);
    QFETCH(QString, text);
    const auto window = ShownWindow();
    const QLabel* label = Label(*window, name.toLatin1().constData());
    QCOMPARE(label->pos(), place);
    QCOMPARE(label->text(), text);
    const QSize needed =
        label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
    QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
             qPrintable(QStringLiteral("%1 is cut off").arg(name)));
  }

  void iconAndOkButtonAreInPlace()
  {
    const auto window = ShownWindow();
    const QLabel* icon = Label(*window, "ProgramIcon");
    QCOMPARE(icon->geometry(), QRect(10, 12, 32, 32));
    QVERIFY(!icon->pixmap().isNull());
    const QPushButton* ok = OkButton(*window);
    QCOMPARE(ok->geometry(), QRect(243, 9, 75, 25));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    // Only the picture's corner pixel shows until the animation starts.
    QCOMPARE(Label(*window, "imgEggs")->geometry(), QRect(229, 40, 1, 1));
  }

  // The website link shows the home page but opens the product page; a
  // link that cannot be opened changes nothing and reports nothing.
  void linksOpenTheirAddresses_data()
  {
    QTest::addColumn<bool>("openSucceeds");
    QTest::newRow("opened") << true;
    QTest::newRow("nothing handles it") << false;
  }

  void linksOpenTheirAddresses()
  {
    QFETCH(bool, openSucceeds);
    FOpenSucceeds = openSucceeds;
    const auto window = ShownWindow();
    QTest::mouseClick(Label(*window, "lblAppWebsite"), Qt::LeftButton);
    QTest::mouseClick(Label(*window, "lblAppSupport"), Qt::LeftButton);
    QTest::mouseClick(Label(*window, "lblAppSupport"), Qt::RightButton);
    QTest::mouseClick(Label(*window, "lblAppWebsiteC"), Qt::LeftButton);
    const QList<QUrl> expected = {
        QUrl(QString::fromUtf8(AppProductPage)),
        QUrl(QStringLiteral("mailto:") + QString::fromUtf8(AppSupportEmail)),
    };
    QCOMPARE(FOpened, expected);
    QVERIFY(window->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  // Both links are blue and underlined, and red while the mouse is over
  // them; the mouse moves through the window as a user's would.
  void linksTurnRedWhileHovered()
  {
    const auto window = ShownWindow();
    QWindow* handle = window->windowHandle();
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    const QPoint away(300, 195);
    QTest::mouseMove(handle, away);
    for (const char* name : {"lblAppWebsite", "lblAppSupport"}) {
      QLabel* link = Label(*window, name);
      QVERIFY(link->font().underline());
      QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
      QCOMPARE(TextColour(link), blue);
      QTest::mouseMove(handle, link->mapTo(window.get(), QPoint(3, link->height() / 2)));
      QTRY_COMPARE(TextColour(link), red);
      QTest::mouseMove(handle, away);
      QTRY_COMPARE(TextColour(link), blue);
    }
  }

  // Only the icon, dropped on OK, starts the animation; no other control
  // takes a drop.
  void onlyTheIconDroppedOnOkIsTaken_data()
  {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("taken");
    const QString control = QString::fromLatin1(IconMimeType);
    QTest::newRow("icon on OK") << "btnOK" << control << QByteArray("ProgramIcon") << true;
    QTest::newRow("another control on OK") << "btnOK" << control << QByteArray("lblVersion") << false;
    QTest::newRow("name in other case") << "btnOK" << control << QByteArray("programicon") << false;
    QTest::newRow("plain text naming the icon")
        << "btnOK" << QStringLiteral("text/plain") << QByteArray("ProgramIcon") << false;
    for (const char* other : {"lblProductName", "lblAppWebsite", "imgEggs", "ProgramIcon", "Panel1"})
      QTest::newRow(other) << other << control << QByteArray("ProgramIcon") << false;
  }

  void onlyTheIconDroppedOnOkIsTaken()
  {
    QFETCH(QString, target);
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, payload);
    QFETCH(bool, taken);
    const auto window = ShownWindow();
    QWidget* widget = Control<QWidget>(*window, target.toLatin1().constData());
    QCOMPARE(DragOnto(widget, mimeType, payload), taken);
    QCOMPARE(AnimationTimer(*window)->isActive(), taken);
    QCOMPARE(Label(*window, "imgEggs")->geometry(), taken ? QRect(235, 40, 86, 116) : QRect(229, 40, 1, 1));
  }

  // The drop reveals the decoded picture and the timer then ticks by itself.
  void dropRevealsPictureAndTimerTicks()
  {
    const auto window = ShownWindow();
    QVERIFY(DropIconOnOk(*window));
    QCOMPARE(AnimationTimer(*window)->interval(), 100);
    const QLabel* picture = Label(*window, "imgEggs");
    QCOMPARE(picture->pixmap().size(), QSize(86, 116));
    QVERIFY(picture->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(OkButton(*window)->y(), 11, 2000);
  }

  // The animation follows its steps draw by draw: after each tick the
  // labels, the product name's colour and OK's top are where the steps put
  // them for the same generator state.
  void animationFollowsItsSteps()
  {
    const auto window = ShownWindow();
    constexpr std::uint64_t state = 0x0123456789abcdefULL;
    constexpr int ticks = 40;
    std::array<TAnimationState, ticks + 1> expected;
    for (int n = 0; n <= ticks; ++n)
      expected[static_cast<size_t>(n)] = ExpectedAfterTicks(*window, state, n);

    QVERIFY(DropIconOnOk(*window));
    AnimationTimer(*window)->stop();  // the test runs the ticks itself
    SetProgramRandomState(state);
    const QLabel* productName = Label(*window, "lblProductName");
    QColor previous = TextColour(productName);
    for (int n = 1; n <= ticks; ++n) {
      window->Timer1Timer();
      const TAnimationState& want = expected[static_cast<size_t>(n)];
      for (size_t i = 0; i < LabelsInCreationOrder.size(); ++i)
        QCOMPARE(Label(*window, LabelsInCreationOrder[i])->x(), want.LabelLeft[i]);
      const QColor colour = TextColour(productName);
      QCOMPARE(colour, want.ProductNameColour);
      QVERIFY(colour.red() < 255 && colour.green() < 255 && colour.blue() < 255);
      if (n % 2 == 0)  // the colour changes on odd ticks only
        QCOMPARE(colour, previous);
      previous = colour;
      QCOMPARE(OkButton(*window)->y(), n % 2 == 1 ? 11 : 9);
    }
    // Over 40 ticks some labels have jumped and the name has changed colour.
    QVERIFY(expected[ticks].LabelLeft != expected[0].LabelLeft);
    QVERIFY(expected[ticks].ProductNameColour != expected[0].ProductNameColour);
  }

  // A second drop changes nothing: the running timer keeps its rhythm
  // rather than starting its 100 ms afresh, and the picture keeps its size
  // and place.
  void secondDropChangesNothing()
  {
    const auto window = ShownWindow();
    QVERIFY(DropIconOnOk(*window));
    const QTimer* timer = AnimationTimer(*window);
    QTest::qWait(30);
    const int remainingBefore = timer->remainingTime();
    QVERIFY(DropIconOnOk(*window));
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() <= remainingBefore);
    QCOMPARE(timer->interval(), 100);
    QCOMPARE(Label(*window, "imgEggs")->geometry(), QRect(235, 40, 86, 116));
  }

  // OK, Enter and Esc all close the window with OK while it bobs.
  void okEnterAndEscCloseTheAnimatedWindow_data()
  {
    QTest::addColumn<int>("key");
    QTest::newRow("OK clicked") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
  }

  void okEnterAndEscCloseTheAnimatedWindow()
  {
    QFETCH(int, key);
    TFrmAbout window;
    QTimer::singleShot(0, &window, [&window] { QVERIFY(DropIconOnOk(window)); });
    QTimer::singleShot(350, &window, [&window, key] {
      QVERIFY(AnimationTimer(window)->isActive());
      if (key == 0)
        QTest::mouseClick(OkButton(window), Qt::LeftButton, {}, OkButton(window)->rect().center());
      else
        QTest::keyClick(window.windowHandle(), static_cast<Qt::Key>(key));
    });
    QTimer::singleShot(5000, &window, &QDialog::reject);  // a safety net only
    QCOMPARE(window.exec(), int(QDialog::Accepted));
  }

  // A new window starts quiet at its form positions, while the generator
  // goes on from where the last window left it.
  void reopenedWindowIsQuietAndGeneratorContinues()
  {
    std::array<QPoint, LabelsInCreationOrder.size()> formPlaces;
    std::uint64_t stateAfterFirst = 0;
    {
      const auto first = ShownWindow();
      for (size_t i = 0; i < formPlaces.size(); ++i)
        formPlaces[i] = Label(*first, LabelsInCreationOrder[i])->pos();
      QVERIFY(DropIconOnOk(*first));
      for (int tick = 0; tick < 25; ++tick)
        first->Timer1Timer();
      stateAfterFirst = ProgramRandomState();
    }
    const auto second = ShownWindow();
    QCOMPARE(ProgramRandomState(), stateAfterFirst);
    for (size_t i = 0; i < formPlaces.size(); ++i)
      QCOMPARE(Label(*second, LabelsInCreationOrder[i])->pos(), formPlaces[i]);
    QCOMPARE(OkButton(*second)->pos(), QPoint(243, 9));
    QVERIFY(!AnimationTimer(*second)->isActive());
    QCOMPARE(Label(*second, "imgEggs")->geometry(), QRect(229, 40, 1, 1));
    QCOMPARE(TextColour(Label(*second, "lblProductName")), second->palette().color(QPalette::WindowText));
  }

private:
  QList<QUrl> FOpened;
  bool FOpenSucceeds = true;
};

QTEST_MAIN(TestAboutWindow)
#include "test_about_window.moc"
