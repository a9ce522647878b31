// The timeline strip PaintBox1: the open file's overview (its loudness over
// the whole length, and its silences), the segment's start and end as red
// lines joined by a purple band, and the current position as a white line.
// It reports the pointer's movements and clicks; the main window decides what
// they mean and tells the strip what to draw.
//
// With no overview the strip paints no background of its own, so the
// picture behind it shows; with one it paints the whole strip.
#pragma once

#include "OverviewWorker.h"

#include <QWidget>
#include <cstdint>
#include <optional>

class TTimeline : public QWidget {
  Q_OBJECT
public:
  explicit TTimeline(QWidget* Parent = nullptr);

  // The times drawn, in whole seconds of a file of Duration seconds; a
  // Duration of 0 or less draws no lines.
  void SetMarks(int32_t Duration, int32_t Start, int32_t End, int32_t Current);
  // A white line at column X until the next repaint.
  void MarkColumn(int X);
  // Whether and what the strip shows of the file's sound: a black strip once
  // a file is open and nothing of it is known yet, then each new state.
  void ClearOverview();
  void ShowOverview(const TOverview& Overview);
  void RemoveOverview();
  const std::optional<TOverview>& Overview() const { return FOverview; }
  // The time at column X, as hovering and clicking read it.
  int32_t TimeAt(int X) const;

signals:
  // The pointer moved to (X, Y), or was pressed there.
  void PointerMoved(int X, int Y);
  void PointerLeft();
  // The left button was pressed and released over the strip.
  void Clicked();
  // The strip shows a new state of the overview.
  void OverviewShown(bool Exact);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

private:
  void PaintOverview(QPainter& Painter) const;
  void PaintMarks(QPainter& Painter) const;

  int32_t FDuration = 0;
  int32_t FStart = 0;
  int32_t FEnd = 0;
  int32_t FCurrent = 0;
  std::optional<int> FMarkedColumn;
  std::optional<TOverview> FOverview;
};
