/*
 * Paints a time scale whose labelled ticks are whole multiples of a step counted from the file's
 * start, so they stay on the same times while the view scrolls. SetSpan stores the stretch and
 * asks for a repaint; paintEvent takes the step from TickSeconds. Without a sample rate or a scale
 * only the base line is drawn.
 */
#include "TimeRuler.h"

#include "timeparse.h"

#include <QPainter>
#include <cmath>

namespace {

// Labels at least this far apart, in pixels.
constexpr int LabelSpacing = 110;
// Samples get a tick of their own from this many pixels apart.
constexpr double SampleTickSpacing = 4.0;

constexpr double TickSteps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5,  1,    2,   5,
                                10,    15,    30,    60,   120,  300,  600, 900, 1800, 3600, 7200};

}  // namespace

TTimeRuler::TTimeRuler(QWidget* Parent) : QWidget(Parent)
{
  setAutoFillBackground(true);
}

QSize TTimeRuler::sizeHint() const
{
  return {400, fontMetrics().height() + 10};
}

void TTimeRuler::SetSpan(double From, double SamplesPerPixel, int32_t SampleRate)
{
  FFrom = From;
  FSamplesPerPixel = SamplesPerPixel;
  FSampleRate = SampleRate;
  update();
}

double TTimeRuler::TickSeconds() const
{
  if (FSampleRate <= 0 || FSamplesPerPixel <= 0)
    return 1;
  // The seconds that 110 pixels cover: at 441 samples a pixel and 44100 Hz that is 1.1 s, so the
  // first step not below it is 2 s and the labels come 200 pixels apart.
  const double Wanted = LabelSpacing * FSamplesPerPixel / FSampleRate;
  for (double Step : TickSteps)
    if (Step >= Wanted)
      return Step;
  // Past two hours the step is a whole number of hours: 2.5 h wanted gives 3 h.
  return std::ceil(Wanted / 3600) * 3600;
}

void TTimeRuler::paintEvent(QPaintEvent*)
{
  QPainter Painter(this);
  Painter.setPen(palette().color(QPalette::WindowText));
  Painter.drawLine(0, height() - 1, width(), height() - 1);
  if (FSampleRate <= 0 || FSamplesPerPixel <= 0)
    return;
  const double PixelsPerSample = 1.0 / FSamplesPerPixel;
  if (PixelsPerSample >= SampleTickSpacing) {
    for (auto Sample = static_cast<int64_t>(std::ceil(FFrom));; ++Sample) {
      const double X = (static_cast<double>(Sample) - FFrom) * PixelsPerSample;
      if (X > width())
        break;
      Painter.drawLine(QPointF(X, height() - 3), QPointF(X, height() - 1));
    }
  }
  const double Step = TickSeconds();
  const double FirstSecond = FFrom / FSampleRate;
  // Ticks are counted as integers and multiplied by the step, so no rounding error adds up along
  // the ruler.
  for (auto Tick = static_cast<int64_t>(std::ceil(FirstSecond / Step));; ++Tick) {
    const double Seconds = static_cast<double>(Tick) * Step;
    const double Sample = Seconds * FSampleRate;
    const double X = (Sample - FFrom) / FSamplesPerPixel;
    if (X > width())
      break;
    Painter.drawLine(QPointF(X, height() / 2.0), QPointF(X, height() - 1));
    const QString Label = QString::fromStdString(FormatSamples(std::llround(Sample), FSampleRate));
    Painter.drawText(QPointF(X + 3, fontMetrics().ascent() + 1), Label);
  }
}
