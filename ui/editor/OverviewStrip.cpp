/*
 * Draws the whole file scaled to the widget's width and turns mouse and wheel into requests to
 * move the detail view. SampleAt and XOf convert between pixels and samples for painting and mouse
 * alike. The level columns are costly, so they are kept in FColumns, emptied when the levels, the
 * file or the size change, and worked out again at the next paint. The strip never moves its own
 * frame: it emits ViewMoved, and the frame follows once SetWindow is called.
 */
#include "OverviewStrip.h"

#include "LevelsWorker.h"
#include "MainPictures.h"
#include "OverviewColumns.h"
#include "PiecesModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// The main window's timeline colours.
const QColor StripBackground(0, 0, 0);
const QColor SilenceColour(24, 40, 96);
const QColor PositionColour(255, 255, 255);
const QColor FrameColour(255, 255, 255);
const QColor FrameFill(255, 255, 255, 40);
// Neighbouring pieces take these in turn, so that two that meet can be told apart.
const QColor PieceColours[] = {QColor(80, 140, 255), QColor(80, 210, 140)};
constexpr int PieceBarHeight = 4;

}  // namespace

TOverviewStrip::TOverviewStrip(QWidget* Parent) : QWidget(Parent)
{
  // Qt then does not clear the widget before painting, so paintEvent has to fill all of it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip("The whole file: drag the frame, or press anywhere, to show that stretch below");
}

QSize TOverviewStrip::sizeHint() const
{
  return {600, 56};
}

QSize TOverviewStrip::minimumSizeHint() const
{
  return {100, 32};
}

// Both are kept as plain pointers and not owned, so they must live as long as the strip may paint.
// Either may be null: its part is then left out.
void TOverviewStrip::SetSources(const TLevelsWorker* Levels, const TPiecesModel* Model)
{
  FLevels = Levels;
  FModel = Model;
}

// Silences and position belong to the old file and go with it. The window stays until SetWindow
// gives the new one.
void TOverviewStrip::SetSampleCount(int64_t SampleCount)
{
  FSampleCount = SampleCount;
  FSilences.clear();
  FPosition = 0;
  LevelsChanged();
}

void TOverviewStrip::LevelsChanged()
{
  FColumns.clear();
  update();
}

void TOverviewStrip::SetSilences(const std::vector<TSilence>& Silences)
{
  FSilences = Silences;
  update();
}

void TOverviewStrip::SetWindow(double First, double End)
{
  FWindowFirst = First;
  FWindowEnd = End;
  update();
}

void TOverviewStrip::SetPosition(int64_t Sample)
{
  if (Sample == FPosition)
    return;
  FPosition = Sample;
  update();
}

void TOverviewStrip::resizeEvent(QResizeEvent*)
{
  FColumns.clear();
}

// With 2,000,000 samples on 1000 pixels, X = 250 gives sample 500,000. X is not limited, so a drag
// past an edge gives a sample below 0 or beyond the end.
double TOverviewStrip::SampleAt(double X) const
{
  return width() > 0 ? X / width() * static_cast<double>(FSampleCount) : 0;
}

double TOverviewStrip::XOf(double Sample) const
{
  return FSampleCount > 0 ? Sample / static_cast<double>(FSampleCount) * width() : 0;
}

// The exact levels where they are decoded, the sketch beyond.
const std::vector<TColumnSpan>& TOverviewStrip::Columns()
{
  if (!FColumns.empty() || !FLevels || FSampleCount <= 0)
    return FColumns;
  const int Count = static_cast<int>(std::ceil(width() * devicePixelRatioF()));
  // Counted in device pixels: 600 wide at a ratio of 1.5 makes 900 columns. The max keeps a widget
  // without width from dividing by zero.
  const double PerColumn = static_cast<double>(FSampleCount) / std::max(Count, 1);
  FColumns = EnvelopeColumns(FLevels->Levels(), FLevels->Finished(), 0, PerColumn, Count);
  FillUnknown(FColumns, EnvelopeColumns(FLevels->Sketch(), true, 0, PerColumn, Count));
  return FColumns;
}

void TOverviewStrip::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.fillRect(rect(), StripBackground);
  if (FSampleCount <= 0)
    return;
  const int H = height();
  // At least one pixel wide, or a short silence in a long file would vanish.
  for (const TSilence& Silence : FSilences)
    Painter.fillRect(QRectF(XOf(Silence.Start), 0, std::max(1.0, XOf(Silence.End) - XOf(Silence.Start)), H),
                     SilenceColour);

  // The levels, one line a device pixel, loudness in decibels as on the
  // main window's timeline.
  const double Ratio = devicePixelRatioF();
  const auto& Spans = Columns();
  Painter.save();
  // From here to the restore one unit is one device pixel, which is what the columns are counted
  // in.
  Painter.scale(1 / Ratio, 1 / Ratio);
  Painter.setPen(WaveGreen);
  // The middle of the height above the piece bars: 56 high at a ratio of 2 gives (56 - 4) * 2 / 2
  // = 52.
  const int Middle = static_cast<int>((H - PieceBarHeight) * Ratio / 2);
  for (size_t C = 0; C < Spans.size(); ++C) {
    if (!Spans[C].Known)
      continue;
    const int Half = ColumnHalfHeight(Spans[C].High, Middle);
    // Both ends are drawn, hence the -1: a Half of 10 around 52 covers rows 42 to 61, which is 20
    // pixels.
    if (Half > 0)
      Painter.drawLine(static_cast<int>(C), Middle - Half, static_cast<int>(C), Middle + Half - 1);
  }
  Painter.restore();

  if (FModel && width() > 0) {
    // One row of pixels coloured piece by piece, however many there are.
    QImage Bars(width(), 1, QImage::Format_ARGB32_Premultiplied);
    Bars.fill(Qt::transparent);
    auto* Row = reinterpret_cast<QRgb*>(Bars.scanLine(0));
    const auto& Pieces = FModel->Pieces();
    for (size_t I = 0; I < Pieces.size(); ++I) {
      const int C0 = std::clamp(static_cast<int>(XOf(static_cast<double>(Pieces[I].Start))), 0, width() - 1);
      // Rounded outwards and at least one pixel wide: from 10.7 to 20.2 colours pixels 10 to 20.
      // Where two pieces share a pixel the later one wins. The clamps keep the writes inside the
      // row, and need a width above 0.
      const int C1 = std::clamp(static_cast<int>(std::ceil(XOf(static_cast<double>(Pieces[I].End)))), C0 + 1, width());
      for (int C = C0; C < C1; ++C)
        Row[C] = PieceColours[I % 2].rgba();
    }
    Painter.drawImage(QRectF(0, H - PieceBarHeight, width(), PieceBarHeight), Bars);
  }
  // Never thinner than two pixels, so it can be seen in a long file. The outline reaches one pixel
  // past the rectangle, hence H - 1.
  const QRectF Frame(XOf(FWindowFirst), 0, std::max(2.0, XOf(FWindowEnd) - XOf(FWindowFirst)), H - 1);
  Painter.fillRect(Frame, FrameFill);
  Painter.setPen(FrameColour);
  Painter.drawRect(Frame);
  Painter.setPen(PositionColour);
  const double Xp = XOf(static_cast<double>(FPosition));
  Painter.drawLine(QPointF(Xp, 0), QPointF(Xp, H));
}

void TOverviewStrip::MoveFrameTo(double X)
{
  emit ViewMoved(SampleAt(X) - FGrabOffset);
}

void TOverviewStrip::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton || FSampleCount <= 0)
    return;
  const double Sample = SampleAt(Event->position().x());
  const double Length = FWindowEnd - FWindowFirst;
  // Grabbed inside the frame, it keeps its place under the pointer;
  // pressed elsewhere, the frame centres there first.
  const bool Inside = Sample >= FWindowFirst && Sample <= FWindowEnd;
  // With the window at 1000 to 3000, a press at 1500 keeps an offset of 500 and the view stays at
  // 1000; a press at 5000 takes 1000 and the view is asked to start at 4000. Near the file's start
  // the result can be negative, so the receiver has to limit it.
  FGrabOffset = Inside ? Sample - FWindowFirst : Length / 2;
  FDragging = true;
  MoveFrameTo(Event->position().x());
}

void TOverviewStrip::mouseMoveEvent(QMouseEvent* Event)
{
  if (FDragging)
    MoveFrameTo(Event->position().x());
}

void TOverviewStrip::mouseReleaseEvent(QMouseEvent*)
{
  FDragging = false;
}

void TOverviewStrip::wheelEvent(QWheelEvent* Event)
{
  const int Steps = Event->angleDelta().y() / 120;
  // Turning the wheel away from the user gives a positive angle and so negative steps, towards the
  // file's start.
  if (Steps != 0)
    emit Scrolled(-Steps);
  // Accepted even without a full step, so that the wheel does not scroll a parent widget as well.
  Event->accept();
}
