#include "uABOUT.h"

#include "AppFonts.h"
#include "BevelPanel.h"
#include "JpegDecoder.h"
#include "ProgramRandom.h"
#include "uGlobal.h"

#include <QDesktopServices>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

void InitAboutResources()
{
  static const bool registered = [] {
    Q_INIT_RESOURCE(about);
    return true;
  }();
  (void)registered;
}

namespace {

constexpr int ClientWidth = 342;
constexpr int ClientHeight = 211;
constexpr const char* FontFamily = "Tahoma";
constexpr int FontPixelSize = 11;
constexpr int ProductNamePixelSize = 13;

constexpr const char* ProgramIconResource = ":/about/program-icon.png";
constexpr const char* HiddenPictureResource = ":/about/eggs.jpg";

// A drag carries the name of the control being dragged under this type.
constexpr const char* DraggedControlMimeType = "application/x-trimbrook-control";

constexpr int AnimationTickMs = 100;
constexpr int HiddenPictureLeft = 235;
constexpr int HiddenPictureTop = 40;
// Colour channels are drawn from 0 to 254; a label's step from -4 to 4; a
// label jumps on one tick in JumpChance.
constexpr int ColourChannelValues = 255;
constexpr int LargestLabelStep = 4;
constexpr int JumpChance = 5;

const QColor LinkColour(0, 0, 255);
const QColor HoveredLinkColour(255, 0, 0);

void SetTextColour(QWidget* widget, const QColor& colour)
{
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

int WidestWordWidth(const QLabel* label)
{
  const QFontMetrics metrics(label->font());
  int widest = 0;
  for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest;
}

// Labels size themselves to their text. A word-wrapped one keeps its width
// (widened only when a single word would not fit, so an address never breaks)
// and takes the height of the wrapped lines.
void FitLabelToText(QLabel* label)
{
  if (!label->wordWrap()) {
    label->resize(label->sizeHint());
    return;
  }
  const int width = std::max(label->width(), WidestWordWidth(label) + 1);
  label->resize(width, label->heightForWidth(width));
}

// A fixed-size label keeps its box, but never so short that its text is cut
// off, which a wider fallback font could otherwise do.
void KeepTextVisible(QLabel* label)
{
  label->resize(label->width(), std::max(label->height(), label->heightForWidth(label->width())));
}

QPixmap LoadHiddenPicture()
{
  QFile file(QString::fromLatin1(HiddenPictureResource));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QPixmap::fromImage(DecodeJpeg(file.readAll()));
}

}  // namespace

std::function<bool(const QUrl&)> TFrmAbout::OpenUrl = QDesktopServices::openUrl;

TFrmAbout::TFrmAbout(QWidget* Owner) : QDialog(Owner)
{
  InitAboutResources();
  LoadApplicationFonts();

  setWindowTitle(QStringLiteral("About Varnholt Trimbrook"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(ClientWidth, ClientHeight);
  QFont windowFont(QString::fromLatin1(FontFamily));
  windowFont.setPixelSize(FontPixelSize);
  setFont(windowFont);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  CreateControls();

  QScreen* screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen();
  if (screen)
    move(screen->availableGeometry().center() - rect().center());
}

// The controls in the window's creation order, which is also the order in
// which the animation's labels draw their random numbers.
void TFrmAbout::CreateControls()
{
  Panel1 = new TBevelPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 10, 328, 165);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(10, 12, 32, 32);
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(QPixmap(QString::fromLatin1(ProgramIconResource)));
  ProgramIcon->installEventFilter(this);

  lblVersion = CreateLabel("lblVersion", 106, 34, 129, 13);
  lblCopyright = CreateLabel("lblCopyright", 8, 70, 156, 13);
  lblAppWebsiteC = CreateLabel("lblAppWebsiteC", 10, 102, 39, 13, QStringLiteral("Website"));
  lblAppWebsiteC->setWordWrap(true);
  FitLabelToText(lblAppWebsiteC);
  lblAppSupportC = CreateLabel("lblAppSupportC", 10, 131, 38, 13, QStringLiteral("Support"));

  btnOK = new QPushButton(QStringLiteral("OK"), Panel1);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(243, 9, 75, 25);
  btnOK->setDefault(true);
  btnOK->setAcceptDrops(true);
  btnOK->installEventFilter(this);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

  lblAppcustom = CreateLabel("lblAppcustom", 65, 42, 168, 13);
  Label1 = CreateLabel("Label1", 65, 34, 35, 13, QStringLiteral("Version"));
  lblProductName = CreateLabel("lblProductName", 65, 12, 60, 16);
  QFont productFont(QString::fromLatin1(FontFamily));
  productFont.setPixelSize(ProductNamePixelSize);
  productFont.setBold(true);
  lblProductName->setFont(productFont);
  lblAppWebsite = CreateLink("lblAppWebsite", 61, 102, 39, 13);
  lblAppSupport = CreateLink("lblAppSupport", 61, 131, 257, 13);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  connect(Timer1, &QTimer::timeout, this, &TFrmAbout::Timer1Timer);

  // Only the top-left pixel of the picture shows until the animation
  // starts and the picture takes its full size.
  imgEggs = new QLabel(Panel1);
  imgEggs->setObjectName(QStringLiteral("imgEggs"));
  imgEggs->setGeometry(229, 40, 1, 1);
  imgEggs->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  imgEggs->setPixmap(LoadHiddenPicture());

  // Buttons stay above the pictures and labels.
  btnOK->raise();
}

QLabel* TFrmAbout::CreateLabel(const char* name, int left, int top, int width, int height, const QString& text)
{
  auto* label = new QLabel(text, Panel1);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(left, top, width, height);
  if (!text.isEmpty())
    FitLabelToText(label);
  FLabels.push_back({label, 0});
  return label;
}

QLabel* TFrmAbout::CreateLink(const char* name, int left, int top, int width, int height)
{
  QLabel* link = CreateLabel(name, left, top, width, height);
  link->setWordWrap(true);
  link->setCursor(Qt::PointingHandCursor);
  QFont underlined = link->font();
  underlined.setUnderline(true);
  link->setFont(underlined);
  SetTextColour(link, LinkColour);
  link->installEventFilter(this);
  return link;
}

void TFrmAbout::showEvent(QShowEvent* event)
{
  if (!event->spontaneous())
    FormShow();
  QDialog::showEvent(event);
}

void TFrmAbout::FormShow()
{
  lblProductName->setText(QString::fromUtf8(AppTitle));
  lblVersion->setText(QString::fromUtf8(AppVersion));
  lblCopyright->setText(QString::fromUtf8(AppVendor));
  lblAppWebsite->setText(QString::fromUtf8(AppHomePage));
  lblAppSupport->setText(QString::fromUtf8(AppSupportEmail));
  lblAppcustom->setText(QString::fromUtf8(AppCustomText));
  for (QLabel* label : {lblProductName, lblVersion, lblCopyright, lblAppWebsite, lblAppcustom})
    FitLabelToText(label);
  KeepTextVisible(lblAppSupport);
}

// Esc presses OK, as Enter does: the window has no Cancel.
void TFrmAbout::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    btnOK->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == lblAppWebsite || watched == lblAppSupport)
    return LinkEvent(static_cast<QLabel*>(watched), event);
  if (watched == ProgramIcon)
    return ProgramIconEvent(event);
  if (watched == btnOK)
    return btnOKEvent(event);
  return QDialog::eventFilter(watched, event);
}

bool TFrmAbout::LinkEvent(QLabel* link, QEvent* event)
{
  switch (event->type()) {
  case QEvent::Enter: lblAppWebsiteMouseEnter(link); return false;
  case QEvent::Leave: lblAppWebsiteMouseLeave(link); return false;
  case QEvent::MouseButtonPress: return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  case QEvent::MouseButtonRelease: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !link->rect().contains(mouse->position().toPoint()))
      return false;
    if (link == lblAppWebsite)
      lblAppWebsiteClick();
    else
      lblAppSupportClick();
    return true;
  }
  default: return false;
  }
}

bool TFrmAbout::ProgramIconEvent(QEvent* event)
{
  if (event->type() == QEvent::MouseButtonDblClick) {
    ProgramIconDblClick();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      FIconDraggable) {
    ProgramIconMouseDown();
    return true;
  }
  return false;
}

bool TFrmAbout::btnOKEvent(QEvent* event)
{
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: btnOKDragOver(static_cast<QDropEvent*>(event)); return true;
  case QEvent::Drop: btnOKDragDrop(static_cast<QDropEvent*>(event)); return true;
  default: return false;
  }
}

void TFrmAbout::lblAppWebsiteClick()
{
  // The link shows the maker's home page but leads to the product's page.
  OpenUrl(QUrl(QString::fromUtf8(AppProductPage)));
}

void TFrmAbout::lblAppSupportClick()
{
  OpenUrl(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(AppSupportEmail)));
}

void TFrmAbout::lblAppWebsiteMouseEnter(QLabel* link)
{
  SetTextColour(link, HoveredLinkColour);
}

void TFrmAbout::lblAppWebsiteMouseLeave(QLabel* link)
{
  SetTextColour(link, LinkColour);
}

void TFrmAbout::ProgramIconDblClick()
{
  FIconDraggable = true;
}

// Once double-clicked, pressing on the icon picks it up at once.
void TFrmAbout::ProgramIconMouseDown()
{
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(DraggedControlMimeType), ProgramIcon->objectName().toUtf8());
  auto* drag = new QDrag(ProgramIcon);
  drag->setMimeData(data);
  drag->setPixmap(ProgramIcon->pixmap().scaled(ProgramIcon->size()));
  drag->setHotSpot(QPoint(ProgramIcon->width() / 2, ProgramIcon->height() / 2));
  drag->exec(Qt::MoveAction);
}

bool TFrmAbout::IsProgramIconDrag(const QDropEvent* event) const
{
  const QMimeData* data = event->mimeData();
  return data && data->data(QString::fromLatin1(DraggedControlMimeType)) == ProgramIcon->objectName().toUtf8();
}

void TFrmAbout::btnOKDragOver(QDropEvent* event)
{
  if (IsProgramIconDrag(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TFrmAbout::btnOKDragDrop(QDropEvent* event)
{
  if (!IsProgramIconDrag(event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  StartAnimation();
}

// Starting again while running changes nothing: the timer keeps its rhythm
// and the picture already has its size and place.
void TFrmAbout::StartAnimation()
{
  if (!Timer1->isActive())
    Timer1->start(AnimationTickMs);
  if (!imgEggs->pixmap().isNull())
    imgEggs->resize(imgEggs->pixmap().size());
  imgEggs->move(HiddenPictureLeft, HiddenPictureTop);
}

void TFrmAbout::Timer1Timer()
{
  if (FOkStep > 0)
    FlashProductName();
  btnOK->move(btnOK->x(), btnOK->y() + FOkStep);
  JitterLabels();
  FOkStep = -FOkStep;
}

void TFrmAbout::FlashProductName()
{
  // Three separate draws, in this order, so the sequence is fixed.
  const int red = ProgramRandom(ColourChannelValues);
  const int green = ProgramRandom(ColourChannelValues);
  const int blue = ProgramRandom(ColourChannelValues);
  SetTextColour(lblProductName, QColor(red, green, blue));
}

// A label jumps by its step and turns the step round, so it flips between
// two places; a step of 0 leaves it still and is drawn again next tick.
void TFrmAbout::JitterLabels()
{
  for (TJitteringLabel& entry : FLabels) {
    if (entry.Step == 0)
      entry.Step = ProgramRandom(2 * LargestLabelStep + 1) - LargestLabelStep;
    if (ProgramRandom(JumpChance) == 0) {
      entry.Label->move(entry.Label->x() + entry.Step, entry.Label->y());
      entry.Step = -entry.Step;
    }
  }
}
