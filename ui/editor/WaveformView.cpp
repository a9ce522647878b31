/*
 * Paints a scrollable, zoomable stretch of sound with its pieces and boundaries, and turns mouse
 * input into boundary edits, position picks and span changes. The span is a start sample and a
 * number of samples per pixel; the zoom and scroll methods end in ShowSpan, which clamps both,
 * drops the cached wave image, asks for samples and emits SpanChanged. Painting rebuilds that
 * image from decoded samples and stored levels if it is missing, then lays it between the bands
 * and the marks, which are drawn afresh each time. Setters that touch just the overlays therefore
 * only call update(). Decoded samples come back through SamplesDecoded, which redraws and asks
 * again if the view has moved out of the requested range.
 */
#include "WaveformView.h"

#include "LevelsWorker.h"
#include "PiecesModel.h"
#include "SampleDecoder.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

const QColor Background(24, 24, 28);
const QColor GapColour(14, 14, 16);
const QColor SilenceColour(24, 40, 96, 150);
const QColor WaveColour(0, 230, 90);
// Picked by piece index modulo 2, so neighbours differ. The low alpha matters because the bands
// are painted over the silences, which have to show through.
const QColor BandColours[] = {QColor(70, 120, 230, 60), QColor(70, 200, 130, 60)};
const QColor HeaderColours[] = {QColor(70, 120, 230, 170), QColor(70, 200, 130, 170)};
const QColor HighlightExtra(255, 255, 255, 28);
const QColor BoundaryColour(255, 210, 70);
const QColor SelectedColour(255, 90, 40);
const QColor PreviewColour(90, 220, 255);
const QColor PositionColour(255, 255, 255);
const QColor HintColour(160, 160, 170);
constexpr const char* EmptyHint = "Open or drop an MP3 file";

// The strip along the top that carries the pieces' numbers and titles.
constexpr int HeaderHeight = 18;
// A boundary is grabbed within this many pixels of it, and snaps to a
// silence's middle within this many.
constexpr double GrabPixels = 5;
constexpr double SnapPixels = 10;
// A wheel step scrolls this share of the view, or zooms by this factor.
constexpr double ScrollShare = 0.125;
// The factor for a full notch; smaller turns use it with a fractional exponent.
constexpr double WheelZoom = 1.25;
// Samples get a dot of their own from this many device pixels apart.
constexpr double SampleDotSpacing = 4;

}  // namespace

TWaveformView::TWaveformView(QWidget* Parent) : QWidget(Parent)
{
  // Qt no longer clears the widget before painting, so paintEvent has to fill the whole rectangle
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // over a boundary.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setToolTip("Click to set the position, drag a boundary to move it (Shift: without snapping), double-click to add "
             "one; Ctrl+wheel zooms");
}

QSize TWaveformView::sizeHint() const
{
  return {800, 240};
}

QSize TWaveformView::minimumSizeHint() const
{
  return {200, 80};
}

// The view keeps bare pointers and does not delete them, so the objects must stay alive while it
// uses them. Each may be null; the methods test for that before use.
void TWaveformView::SetSources(const TLevelsWorker* Levels, TPiecesModel* Model, TSampleDecoder* Decoder)
{
  FLevels = Levels;
  FModel = Model;
  FDecoder = Decoder;
}

void TWaveformView::SetSampleCount(int64_t SampleCount, int32_t SampleRate)
{
  FSampleCount = SampleCount;
  FSampleRate = SampleRate;
  FSilences.clear();
  FPreviewCuts.clear();
  FPosition = 0;
  FSelected.reset();
  FHighlighted = -1;
  FStretch = {};
  // An empty range makes the next RequestSamples ask again. Left as it was, the old file's range
  // could pass for samples of the new one.
  FRequestedFirst = FRequestedEnd = 0;
  FDragged.reset();
  FFrom = 0;
  // Needs the new FSampleCount set above. The span is written directly rather than through
  // ShowSpan, which would return early if the numbers happened to match the old ones.
  FSamplesPerPixel = MaxSamplesPerPixel();
  Invalidate();
  emit SpanChanged();
}

void TWaveformView::Invalidate()
{
  FWave = QImage();
  update();
}

void TWaveformView::LevelsChanged()
{
  Invalidate();
}

void TWaveformView::SamplesDecoded(const TDecodedStretch& Stretch)
{
  FStretch = Stretch;
  Invalidate();
  RequestSamples();  // the view may have moved on while these were decoded
}

void TWaveformView::SetSilences(const std::vector<TSilence>& Silences)
{
  FSilences = Silences;
  update();
}

void TWaveformView::SetPreviewCuts(const std::vector<int64_t>& Cuts)
{
  FPreviewCuts = Cuts;
  update();
}

// Keeps the cached wave image, so a position that moves often costs a repaint of the overlays but
// no new wave.
void TWaveformView::SetPosition(int64_t Sample)
{
  if (Sample == FPosition)
    return;
  FPosition = Sample;
  update();
}

void TWaveformView::SetSelectedBoundary(std::optional<size_t> Boundary)
{
  FSelected = Boundary;
  update();
}

void TWaveformView::SetHighlightedPiece(int Row)
{
  FHighlighted = Row;
  update();
}

// The zoom at which the whole file fills the width: 8,000,000 samples on 800 pixels give 10,000.
// For very short files the result is raised to MinSamplesPerPixel, because std::clamp in the
// callers requires its lower bound not to exceed the upper.
double TWaveformView::MaxSamplesPerPixel() const
{
  return std::max(static_cast<double>(FSampleCount) / std::max(width(), 1), MinSamplesPerPixel);
}

double TWaveformView::FinestLevels() const
{
  const int64_t Bin = FLevels ? FLevels->Levels().SamplesPerBin : 0;
  // While there are no levels with a bin size, the threshold is worked out from the sample rate
  // instead.
  return Bin > 0 ? static_cast<double>(Bin) : FSampleRate / static_cast<double>(TLevelsWorker::BinsPerSecond);
}

void TWaveformView::ShowSpan(double From, double SamplesPerPixel)
{
  // The zoom is settled first, since the furthest allowed start depends on it. With 1000 samples,
  // 800 pixels and 1 sample a pixel, From can be at most 200; a file narrower than the view starts
  // at 0.
  SamplesPerPixel = std::clamp(SamplesPerPixel, MinSamplesPerPixel, MaxSamplesPerPixel());
  const double Shown = SamplesPerPixel * width();
  From = std::clamp(From, 0.0, std::max(0.0, static_cast<double>(FSampleCount) - Shown));
  if (From == FFrom && SamplesPerPixel == FSamplesPerPixel)
    return;
  FFrom = From;
  FSamplesPerPixel = SamplesPerPixel;
  Invalidate();
  RequestSamples();
  emit SpanChanged();
}

void TWaveformView::ZoomBy(double Factor, double Anchor)
{
  // Clamped here as well as in ShowSpan, because the new start is computed from it; with an
  // unclamped value the view would creep sideways at the zoom limits. Example: start 1000, 10
  // samples a pixel, Anchor 3000 lies at pixel 200. Factor 2 gives 5 a pixel and a start of 3000 -
  // 200 x 5 = 2000, where the anchor is again at pixel 200.
  const double Spp = std::clamp(FSamplesPerPixel / Factor, MinSamplesPerPixel, MaxSamplesPerPixel());
  const double X = XOf(Anchor);
  ShowSpan(Anchor - X * Spp, Spp);
}

void TWaveformView::ZoomToRange(int64_t First, int64_t End)
{
  if (End <= First)
    return;
  // A little room on both sides, so the range's edges are seen.
  const double Margin = static_cast<double>(End - First) * 0.05;
  // For 1000 to 2000 the margin is 50, so 1100 samples from 950 on are spread over the width.
  ShowSpan(static_cast<double>(First) - Margin, (static_cast<double>(End - First) + 2 * Margin) / std::max(width(), 1));
}

void TWaveformView::ZoomAll()
{
  ShowSpan(0, MaxSamplesPerPixel());
}

void TWaveformView::ScrollBy(double Pixels)
{
  ShowSpan(FFrom + Pixels * FSamplesPerPixel, FSamplesPerPixel);
}

void TWaveformView::EnsureVisible(int64_t Sample)
{
  const auto At = static_cast<double>(Sample);
  if (At >= FFrom && At < VisibleEnd())
    return;
  // Puts the sample a tenth of the view in from the left. With 0 to 1000 shown, sample 1000 is
  // just outside and moves the start to 900, leaving most of the view ahead of it.
  ShowSpan(At - 0.1 * (VisibleEnd() - FFrom), FSamplesPerPixel);
}

void TWaveformView::resizeEvent(QResizeEvent*)
{
  // The same stretch per pixel; the whole file stays whole.
  const bool Whole = FFrom <= 0 && VisibleEnd() >= static_cast<double>(FSampleCount);
  if (Whole)
    FSamplesPerPixel = MaxSamplesPerPixel();
  // ShowSpan does nothing when start and zoom stay the same, yet the image size and VisibleEnd
  // depend on the width. Hence the redraw, the request and the signal are repeated below.
  ShowSpan(FFrom, FSamplesPerPixel);
  Invalidate();
  RequestSamples();
  emit SpanChanged();
}

// Asks for the samples shown, and a view's width more on both sides, where
// the levels are too coarse and the samples decoded last do not cover them.
void TWaveformView::RequestSamples()
{
  if (!FDecoder || FSampleCount <= 0 || FSamplesPerPixel >= FinestLevels())
    return;
  const auto First = static_cast<int64_t>(std::floor(FFrom));
  const auto End = std::min(static_cast<int64_t>(std::ceil(VisibleEnd())) + 1, FSampleCount);
  if (First >= FRequestedFirst && End <= FRequestedEnd)
    return;  // asked for already, and decoded or on its way
  // Example: 800 pixels at 1 sample each from 1000 give First 1000, End 1801 and a margin of 801,
  // so 199 to 2602 is requested. Scrolling inside that range asks for nothing more.
  const int64_t Margin = End - First;
  FRequestedFirst = std::max<int64_t>(First - Margin, 0);
  FRequestedEnd = std::min(End + Margin, FSampleCount);
  FDecoder->Request(FRequestedFirst, FRequestedEnd);
}

std::vector<TColumnSpan> TWaveformView::Columns() const
{
  const double Ratio = devicePixelRatioF();
  // Counts device pixels, not widget pixels: at a ratio of 2, a width of 800 has 1600 columns,
  // each covering half as many samples.
  const int Count = static_cast<int>(std::ceil(width() * Ratio));
  const double PerColumn = FSamplesPerPixel / Ratio;
  std::vector<TColumnSpan> Spans(static_cast<size_t>(std::max(Count, 0)));
  if (FSampleCount <= 0)
    return Spans;
  if (FSamplesPerPixel < FinestLevels() && FStretch.Channels > 0)
    Spans = SampleColumns(FStretch, FFrom, PerColumn, Count);
  // The order sets the precedence: decoded samples, then levels, then the sketch, as FillUnknown
  // leaves known columns alone. The sketch is passed as finished, so columns past its end count as
  // silent rather than unknown.
  if (FLevels) {
    FillUnknown(Spans, EnvelopeColumns(FLevels->Levels(), FLevels->Finished(), FFrom, PerColumn, Count));
    FillUnknown(Spans, EnvelopeColumns(FLevels->Sketch(), true, FFrom, PerColumn, Count));
  }
  return Spans;
}

bool TWaveformView::ShowsExactly() const
{
  if (FSampleCount <= 0)
    return true;
  if (FSamplesPerPixel >= FinestLevels())
    return FLevels && FLevels->Finished();
  // The same range that RequestSamples works out, except that the file's end is left to Covers.
  // Keep the two in step, or the view could wait for samples that were not requested.
  const auto First = static_cast<int64_t>(std::floor(FFrom));
  const auto End = static_cast<int64_t>(std::ceil(VisibleEnd())) + 1;
  return FStretch.Channels > 0 && FStretch.Covers(First, End, FSampleCount);
}

QRect TWaveformView::WaveArea() const
{
  return QRect(0, HeaderHeight, width(), std::max(height() - HeaderHeight, 1));
}

// The sound for the current span, drawn once per device pixel column.
const QImage& TWaveformView::Wave()
{
  if (!FWave.isNull())
    return FWave;
  const double Ratio = devicePixelRatioF();
  const QRect Area = WaveArea();
  FWave = QImage(
      QSize(static_cast<int>(std::ceil(Area.width() * Ratio)), static_cast<int>(std::ceil(Area.height() * Ratio))),
      QImage::Format_ARGB32_Premultiplied);
  FWave.setDevicePixelRatio(Ratio);
  FWave.fill(Qt::transparent);
  QPainter Painter(&FWave);
  // Setting the device pixel ratio makes the painter work in widget pixels; this scale undoes
  // that, so column C is drawn exactly on pixel C.
  Painter.scale(1 / Ratio, 1 / Ratio);
  const double Middle = FWave.height() / 2.0;
  // One pixel short of half, so full scale stays inside the image: at a height of 200, value 1
  // lands on 1 and -1 on 199.
  const double Half = FWave.height() / 2.0 - 1;
  auto Y = [&](float Value) { return Middle - static_cast<double>(Value) * Half; };
  const auto Spans = Columns();
  Painter.setPen(WaveColour);
  for (size_t C = 0; C < Spans.size(); ++C) {
    if (!Spans[C].Known)
      continue;
    const int X = static_cast<int>(C);
    // Rounding outwards, up here and down for the bottom, keeps thin spans visible; a column of
    // pure silence still draws a point on the middle line.
    const int Top = static_cast<int>(std::floor(Y(Spans[C].High)));
    const int Bottom = static_cast<int>(std::ceil(Y(Spans[C].Low)));
    Painter.drawLine(X, Top, X, std::max(Top, Bottom));
  }
  // Far enough apart, each sample gets a dot where it begins.
  const double ColumnsPerSample = Ratio / FSamplesPerPixel;
  if (ColumnsPerSample >= SampleDotSpacing && FStretch.Channels > 0) {
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBrush(WaveColour);
    const int Channels = FStretch.Channels;
    for (auto Sample = static_cast<int64_t>(std::ceil(FFrom)); Sample < FStretch.From + FStretch.Count(); ++Sample) {
      const double X = (static_cast<double>(Sample) - FFrom) * ColumnsPerSample;
      if (X > FWave.width())
        break;
      if (Sample < FStretch.From)
        continue;
      for (int Channel = 0; Channel < Channels; ++Channel) {
        // Interleaved: with two channels and a stretch from 1000, channel 1 of sample 1003 is at 3
        // x 2 + 1 = 7.
        const float Value = FStretch.Samples[static_cast<size_t>((Sample - FStretch.From) * Channels + Channel)];
        Painter.drawEllipse(QPointF(X, Y(Value)), 2 * Ratio, 2 * Ratio);
      }
    }
  }
  return FWave;
}

void TWaveformView::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.fillRect(rect(), FSampleCount > 0 ? GapColour : Background);
  if (FSampleCount <= 0) {
    Painter.setPen(HintColour);
    Painter.drawText(rect(), Qt::AlignCenter, EmptyHint);
    return;
  }
  const QRect Area = WaveArea();
  for (const TSilence& Silence : FSilences) {
    const double X0 = XOf(static_cast<double>(Silence.Start));
    const double X1 = XOf(static_cast<double>(Silence.End));
    // Silences outside the view are skipped, and one narrower than a pixel is widened to a full
    // one so that it still shows when zoomed out.
    if (X1 >= 0 && X0 <= width())
      Painter.fillRect(QRectF(X0, Area.top(), std::max(1.0, X1 - X0), Area.height()), SilenceColour);
  }
  PaintBands(Painter);
  Painter.drawImage(Area.topLeft(), Wave());
  PaintMarks(Painter);
}

// The pieces in view as bands: one row of pixels coloured piece by piece,
// stretched over the height, so that a plan of thousands of pieces draws
// as fast as one of a few.
void TWaveformView::PaintBands(QPainter& Painter)
{
  if (!FModel || width() <= 0)
    return;
  const auto& Pieces = FModel->Pieces();
  // A binary search for the first piece that ends after the view's start. It relies on the pieces
  // being in ascending order, as does the break below at the first piece starting beyond the right
  // edge.
  const auto First = std::upper_bound(Pieces.begin(), Pieces.end(), FFrom, [](double At, const TPiece& Piece) {
    return At < static_cast<double>(Piece.End);
  });
  QImage Bands(width(), 1, QImage::Format_ARGB32_Premultiplied);
  QImage Headers(width(), 1, QImage::Format_ARGB32_Premultiplied);
  Bands.fill(Qt::transparent);
  Headers.fill(Qt::transparent);
  auto* BandRow = reinterpret_cast<QRgb*>(Bands.scanLine(0));
  auto* HeaderRow = reinterpret_cast<QRgb*>(Headers.scanLine(0));
  std::vector<std::pair<QRectF, size_t>> Labels;
  for (auto Piece = First; Piece != Pieces.end(); ++Piece) {
    const auto I = static_cast<size_t>(Piece - Pieces.begin());
    const double X0 = XOf(static_cast<double>(Piece->Start));
    if (X0 >= width())
      break;
    const double X1 = XOf(static_cast<double>(Piece->End));
    const int C0 = std::clamp(static_cast<int>(std::floor(X0)), 0, width() - 1);
    // At least one column, so tiny pieces leave a trace; where several share a column, the last
    // one wins. C0 is at most width() - 1, which keeps the clamp's bounds in order.
    const int C1 = std::clamp(static_cast<int>(std::ceil(X1)), C0 + 1, width());
    // The rows are written as raw pixels, so the colours must already be in the image's
    // premultiplied format.
    const QRgb Band = qPremultiply(BandColours[I % 2].rgba());
    const QRgb Header = qPremultiply(HeaderColours[I % 2].rgba());
    for (int C = C0; C < C1; ++C) {
      BandRow[C] = Band;
      HeaderRow[C] = Header;
    }
    // A piece that began left of the view gets its label at the view's edge. One from pixel 100 to
    // 200 has its text from 104 to 198.
    const QRectF Text(std::max(X0, 0.0) + 4, 0, std::min(X1, static_cast<double>(width())) - std::max(X0, 0.0) - 6,
                      HeaderHeight);
    // Leaving out narrow pieces also limits how much text is drawn. Labels are collected first
    // because the header strip painted below would cover them.
    if (Text.width() > 8)
      Labels.emplace_back(Text, I);
  }
  Painter.drawImage(QRectF(0, 0, width(), height()), Bands);
  Painter.drawImage(QRectF(0, 0, width(), HeaderHeight), Headers);
  if (FHighlighted >= 0 && static_cast<size_t>(FHighlighted) < Pieces.size()) {
    const TPiece& Piece = Pieces[static_cast<size_t>(FHighlighted)];
    // Cut off just outside the view, as a long piece at deep zoom would otherwise give an enormous
    // rectangle.
    const double X0 = std::max(XOf(static_cast<double>(Piece.Start)), -1.0);
    const double X1 = std::min(XOf(static_cast<double>(Piece.End)), width() + 1.0);
    if (X1 >= 0 && X0 <= width())
      Painter.fillRect(QRectF(X0, 0, std::max(1.0, X1 - X0), height()), HighlightExtra);
  }
  Painter.setPen(Qt::white);
  const QFontMetrics Metrics = fontMetrics();
  for (const auto& [Text, I] : Labels) {
    const QString Label =
        QString::number(I + 1) + (Pieces[I].Title.empty() ? QString() : "  " + QString::fromStdString(Pieces[I].Title));
    Painter.drawText(Text, Qt::AlignLeft | Qt::AlignVCenter,
                     Metrics.elidedText(Label, Qt::ElideRight, static_cast<int>(Text.width())));
  }
}

void TWaveformView::PaintMarks(QPainter& Painter)
{
  const QRect Area = WaveArea();
  std::vector<QLineF> Lines;
  for (const int64_t Cut : FPreviewCuts) {
    const double X = XOf(static_cast<double>(Cut));
    if (X >= 0 && X <= width())
      Lines.emplace_back(X, Area.top(), X, Area.bottom());
  }
  Painter.setPen(QPen(PreviewColour, 1, Qt::DashLine));
  Painter.drawLines(Lines.data(), static_cast<int>(Lines.size()));
  if (FModel) {
    Lines.clear();
    const auto Boundaries = FModel->Boundaries();
    std::optional<double> Selected;
    for (size_t B = 0; B < Boundaries.size(); ++B) {
      const double X = XOf(static_cast<double>(Boundaries[B].Position));
      if (X < -2 || X > width() + 2)
        continue;
      // Held back and drawn after the others, so that a close neighbour does not cover it.
      if (FSelected && *FSelected == B)
        Selected = X;
      else
        Lines.emplace_back(X, 0, X, height());
    }
    Painter.setPen(QPen(BoundaryColour, 1));
    Painter.drawLines(Lines.data(), static_cast<int>(Lines.size()));
    if (Selected) {
      Painter.setPen(QPen(SelectedColour, 2));
      Painter.drawLine(QPointF(*Selected, 0), QPointF(*Selected, height()));
    }
  }
  Painter.setPen(PositionColour);
  const double Xp = XOf(static_cast<double>(FPosition));
  Painter.drawLine(QPointF(Xp, 0), QPointF(Xp, height()));
}

int64_t TWaveformView::SampleUnder(double X) const
{
  // Rounds to the nearest sample start: at 16 pixels a sample from 0, pixel 7 gives 0 and pixel 8
  // gives 1. FSampleCount itself is allowed, meaning the end of the file.
  return std::clamp<int64_t>(static_cast<int64_t>(std::floor(SampleAt(X) + 0.5)), 0, FSampleCount);
}

std::optional<size_t> TWaveformView::BoundaryNear(double X) const
{
  if (!FModel)
    return std::nullopt;
  const auto Boundaries = FModel->Boundaries();
  const auto Nearest = NearestBoundary(Boundaries, SampleUnder(X));
  // The nearest boundary is found in samples but judged in pixels, so grabbing feels the same at
  // every zoom: at 100 samples a pixel the reach is 500 samples.
  if (!Nearest || std::abs(XOf(static_cast<double>(Boundaries[*Nearest].Position)) - X) > GrabPixels)
    return std::nullopt;
  return Nearest;
}

// The middle of a silence near Sample, where the planning at silences
// would cut, or Sample itself. Chapter marks would be further places to
// snap to.
int64_t TWaveformView::Snapped(int64_t Sample) const
{
  const double Reach = SnapPixels * FSamplesPerPixel;
  int64_t Best = Sample;
  double BestDistance = Reach;
  for (const TSilence& Silence : FSilences) {
    const int64_t Middle = Silence.Start + (Silence.End - Silence.Start) / 2;
    const double Distance = std::abs(static_cast<double>(Middle - Sample));
    // Starting from the full reach, this narrows to the closest middle. A middle exactly at the
    // reach still counts, and of two equally close the later in the list is taken.
    if (Distance <= BestDistance) {
      Best = Middle;
      BestDistance = Distance;
    }
  }
  return Best;
}

void TWaveformView::mousePressEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton || FSampleCount <= 0)
    return;
  const double X = Event->position().x();
  if (const auto Boundary = BoundaryNear(X)) {
    // Shared by all views, so every drag gets a fresh number, and all moves within one drag pass
    // the same number to MoveBoundary.
    static int Drags = 0;
    FDragged = Boundary;
    FDrag = ++Drags;
    SetSelectedBoundary(Boundary);
    emit BoundarySelected(*Boundary);
    return;
  }
  // FPosition is not changed here; the line moves when SetPosition is called.
  emit PositionPicked(SampleUnder(X));
}

void TWaveformView::mouseMoveEvent(QMouseEvent* Event)
{
  const double X = Event->position().x();
  if (!FDragged || !FModel) {
    setCursor(BoundaryNear(X) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    return;
  }
  int64_t Target = SampleUnder(X);
  if (!(Event->modifiers() & Qt::ShiftModifier))
    Target = Snapped(Target);
  // The model is changed on each move, so releasing the button has nothing left to apply. The
  // boundary is looked up again by the returned position, since its index may have shifted.
  const int64_t At = FModel->MoveBoundary(*FDragged, Target, FDrag);
  // Moved onto a neighbour across a gap, the two are one boundary now.
  FDragged = NearestBoundary(FModel->Boundaries(), At);
  if (FDragged != FSelected) {
    SetSelectedBoundary(FDragged);
    emit BoundarySelected(*FDragged);
  }
}

void TWaveformView::mouseReleaseEvent(QMouseEvent*)
{
  FDragged.reset();
}

void TWaveformView::mouseDoubleClickEvent(QMouseEvent* Event)
{
  if (Event->button() != Qt::LeftButton || !FModel || FSampleCount <= 0)
    return;
  const int64_t At = SampleUnder(Event->position().x());
  if (FModel->AddBoundary(At)) {
    // The new boundary's index depends on where it falls among the others, so it is found by
    // position.
    const auto Boundary = NearestBoundary(FModel->Boundaries(), At);
    SetSelectedBoundary(Boundary);
    emit BoundarySelected(*Boundary);
  }
}

void TWaveformView::wheelEvent(QWheelEvent* Event)
{
  // Accepted even without a file, so the turn is not passed on to a parent widget.
  Event->accept();
  if (FSampleCount <= 0)
    return;
  const QPoint Turn = Event->angleDelta();
  if (Event->modifiers() & Qt::ControlModifier) {
    // Qt reports 120 for a usual notch: 240 zooms in by 1.25 x 1.25 = 1.5625, and -120 zooms out
    // to 0.8.
    ZoomBy(std::pow(WheelZoom, Turn.y() / 120.0), SampleAt(Event->position().x()));
    return;
  }
  const int Steps = Turn.x() != 0 ? Turn.x() : Turn.y();
  // The sign is turned round so that wheeling down moves towards the end: -120 on a width of 800
  // scrolls by 100 pixels.
  ScrollBy(-Steps / 120.0 * ScrollShare * width());
}
