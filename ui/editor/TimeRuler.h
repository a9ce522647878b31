// The time ruler above the detail view: ticks and times (H:MM:SS.mmm) for
// the stretch the view shows, spaced so the labels never crowd, and a tick
// for every sample once samples lie far enough apart.
#pragma once

#include <QWidget>
#include <cstdint>

class TTimeRuler : public QWidget {
  Q_OBJECT
public:
  explicit TTimeRuler(QWidget* Parent = nullptr);

  // The view starts at sample From and shows SamplesPerPixel samples a pixel.
  void SetSpan(double From, double SamplesPerPixel, int32_t SampleRate);
  // The time between two labelled ticks, in seconds.
  double TickSeconds() const;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  double FFrom = 0;
  double FSamplesPerPixel = 1;
  int32_t FSampleRate = 0;
};
