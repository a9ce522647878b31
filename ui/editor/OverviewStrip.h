// The whole file across the top of the editor: its levels as the main
// window's timeline draws them, the silences shaded, the pieces as
// coloured bars along the bottom, the position line, and a frame around
// the stretch the detail view shows. Dragging the frame, or pressing
// anywhere else, moves the detail view there.
#pragma once

#include "WaveColumns.h"
#include "audiolevels.h"

#include <QWidget>
#include <cstdint>
#include <vector>

class TLevelsWorker;
class TPiecesModel;

class TOverviewStrip : public QWidget {
  Q_OBJECT
public:
  explicit TOverviewStrip(QWidget* Parent = nullptr);

  void SetSources(const TLevelsWorker* Levels, const TPiecesModel* Model);
  // A new file of SampleCount samples (0: none).
  void SetSampleCount(int64_t SampleCount);
  // The levels grew: redraw from them.
  void LevelsChanged();
  void SetSilences(const std::vector<TSilence>& Silences);
  // The stretch the detail view shows, [First, End) in samples.
  void SetWindow(double First, double End);
  void SetPosition(int64_t Sample);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  // The user moved the view's frame: the view is to start at sample From.
  void ViewMoved(double From);
  // A wheel turned over the strip: the view scrolls as the detail view does.
  void Scrolled(int Steps);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  double SampleAt(double X) const;
  double XOf(double Sample) const;
  void MoveFrameTo(double X);
  const std::vector<TColumnSpan>& Columns();

  const TLevelsWorker* FLevels = nullptr;
  const TPiecesModel* FModel = nullptr;
  int64_t FSampleCount = 0;
  std::vector<TSilence> FSilences;
  double FWindowFirst = 0;
  double FWindowEnd = 0;
  int64_t FPosition = 0;
  std::vector<TColumnSpan> FColumns;  // per device pixel; empty: to be worked out
  bool FDragging = false;
  double FGrabOffset = 0;  // samples from the frame's start to where it was grabbed
};
