#include "Timeline.h"

#include "MainPictures.h"
#include "TimelineMapping.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor StartEndColour(255, 0, 0);
const QColor CurrentColour(255, 255, 255);
const QColor SegmentColour(128, 0, 128);
const QColor StripBackground(0, 0, 0);
// Silences lie under the levels as a dim blue, visible on the black strip
// without drawing the eye from the lines.
const QColor SilenceColour(24, 40, 96);

// Canvas lines include their first point and leave out their last, so a
// vertical line from y 0 to the height covers exactly the rows of the box.
// Only horizontal and vertical lines are drawn here.
void DrawLineWithoutEnd(QPainter& Painter, QPoint From, QPoint To)
{
  if (From == To)
    return;
  const QPoint Step((To.x() > From.x()) - (To.x() < From.x()), (To.y() > From.y()) - (To.y() < From.y()));
  Painter.drawLine(From, To - Step);
}

}  // namespace

TTimeline::TTimeline(QWidget* Parent) : QWidget(Parent)
{
  setMouseTracking(true);
}

void TTimeline::SetMarks(int32_t Duration, int32_t Start, int32_t End, int32_t Current)
{
  FDuration = Duration;
  FStart = Start;
  FEnd = End;
  FCurrent = Current;
  update();
}

void TTimeline::MarkColumn(int X)
{
  FMarkedColumn = X;
  update();
}

void TTimeline::ClearOverview()
{
  FOverview = TOverview{};
  update();
}

void TTimeline::ShowOverview(const TOverview& Overview)
{
  FOverview = Overview;
  update();
  emit OverviewShown(Overview.Exact);
}

void TTimeline::RemoveOverview()
{
  FOverview.reset();
  update();
}

int32_t TTimeline::TimeAt(int X) const
{
  return TimeAtPixel(X, width(), FDuration);
}

void TTimeline::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  if (FOverview)
    PaintOverview(Painter);
  if (FMarkedColumn) {
    Painter.setPen(CurrentColour);
    DrawLineWithoutEnd(Painter, {*FMarkedColumn, 0}, {*FMarkedColumn, height()});
    FMarkedColumn.reset();
  }
  if (FDuration > 0)
    PaintMarks(Painter);
}

// Silences first, as bands over the full height; each column's level on top,
// as a line reaching equally far above and below the middle.
void TTimeline::PaintOverview(QPainter& Painter) const
{
  Painter.fillRect(rect(), StripBackground);
  for (const TColumnRun& Run : FOverview->Silent)
    Painter.fillRect(Run.First, 0, Run.End - Run.First, height(), SilenceColour);
  Painter.setPen(WaveGreen);
  const int Middle = height() / 2;
  const int Columns = std::min(width(), static_cast<int>(FOverview->Peaks.size()));
  for (int X = 0; X < Columns; ++X) {
    const int Half = ColumnHalfHeight(FOverview->Peaks[static_cast<size_t>(X)], Middle);
    if (Half > 0)
      Painter.drawLine(X, Middle - Half, X, Middle + Half - 1);
  }
}

void TTimeline::PaintMarks(QPainter& Painter) const
{
  const int W = width();
  const int H = height();
  const int Xs = PixelOfTime(FStart, FDuration, W);
  const int Xe = PixelOfTime(FEnd, FDuration, W);
  const int Xc = PixelOfTime(FCurrent, FDuration, W);
  Painter.setPen(StartEndColour);
  DrawLineWithoutEnd(Painter, {Xs, 0}, {Xs, H});
  DrawLineWithoutEnd(Painter, {Xe, 0}, {Xe, H});
  Painter.setPen(CurrentColour);
  DrawLineWithoutEnd(Painter, {Xc, 0}, {Xc, H});
  // The band between start and end, drawn from start to end also when the
  // end lies before the start.
  Painter.setPen(SegmentColour);
  const int Middle = H / 2;
  for (int Y : {Middle, Middle - 1, Middle + 1})
    DrawLineWithoutEnd(Painter, {Xs, Y}, {Xe, Y});
}

// Pressing is a pointer position too: a pointer that jumped onto the strip
// (a tablet, a remote desktop) clicks where it is, not where it last moved.
void TTimeline::mouseMoveEvent(QMouseEvent* Event)
{
  const QPoint At = Event->position().toPoint();
  emit PointerMoved(At.x(), At.y());
}

void TTimeline::mousePressEvent(QMouseEvent* Event)
{
  const QPoint At = Event->position().toPoint();
  emit PointerMoved(At.x(), At.y());
}

void TTimeline::mouseReleaseEvent(QMouseEvent* Event)
{
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
    emit Clicked();
}

void TTimeline::leaveEvent(QEvent*)
{
  emit PointerLeft();
}
