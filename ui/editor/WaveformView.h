// The editor's detail view: a stretch of the file's sound, from the whole
// file down to single samples, with the pieces as coloured bands carrying
// their numbers and titles, their boundaries, the silences shaded and the
// position line. Each pixel column shows the lowest and the highest sample
// value under it: from the stored levels while they are fine enough, from
// samples decoded in the background (TSampleDecoder) below that.
//
// Pressing sets the position; pressing near a boundary grabs it, and
// dragging moves it, snapping to the middle of a silence nearby unless
// Shift is held; a double-click adds a boundary. Ctrl+wheel zooms around
// the pointer, the wheel scrolls.
#pragma once

#include "WaveColumns.h"
#include "audiolevels.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

class TLevelsWorker;
class TPiecesModel;
class TSampleDecoder;

class TWaveformView : public QWidget {
  Q_OBJECT
public:
  // The deepest zoom: a sample across 16 pixels.
  static constexpr double MinSamplesPerPixel = 1.0 / 16;

  explicit TWaveformView(QWidget* Parent = nullptr);

  void SetSources(const TLevelsWorker* Levels, TPiecesModel* Model, TSampleDecoder* Decoder);
  // A new file of SampleCount samples at SampleRate (0: none), shown whole.
  void SetSampleCount(int64_t SampleCount, int32_t SampleRate);
  // The levels grew, or samples arrived: redraw from them.
  void LevelsChanged();
  void SamplesDecoded(const TDecodedStretch& Stretch);
  void SetSilences(const std::vector<TSilence>& Silences);
  // Where a plan being set up would cut, drawn dashed.
  void SetPreviewCuts(const std::vector<int64_t>& Cuts);
  const std::vector<int64_t>& PreviewCuts() const { return FPreviewCuts; }
  void SetPosition(int64_t Sample);
  int64_t Position() const { return FPosition; }
  void SetSelectedBoundary(std::optional<size_t> Boundary);
  std::optional<size_t> SelectedBoundary() const { return FSelected; }
  void SetHighlightedPiece(int Row);

  double From() const { return FFrom; }
  double SamplesPerPixel() const { return FSamplesPerPixel; }
  // One past the last sample shown.
  double VisibleEnd() const { return FFrom + FSamplesPerPixel * width(); }
  // Shows SamplesPerPixel samples a pixel from sample From on, both held
  // within the file and the zoom's limits.
  void ShowSpan(double From, double SamplesPerPixel);
  // Factor above 1 zooms in, below 1 out; Anchor stays where it is.
  void ZoomBy(double Factor, double Anchor);
  void ZoomToRange(int64_t First, int64_t End);
  void ZoomAll();
  void ScrollBy(double Pixels);
  // Scrolls, a page at a time, so that Sample is shown.
  void EnsureVisible(int64_t Sample);

  // What each device pixel column shows of the sound, as painted.
  std::vector<TColumnSpan> Columns() const;
  // Whether every column shows the sound exactly: from decoded samples at
  // deep zoom, else from the finished levels.
  bool ShowsExactly() const;
  // Below this many samples a pixel the view decodes the samples it shows.
  double FinestLevels() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  void SpanChanged();
  void PositionPicked(int64_t Sample);
  void BoundarySelected(size_t Boundary);

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;

private:
  double SampleAt(double X) const { return FFrom + X * FSamplesPerPixel; }
  double XOf(double Sample) const { return (Sample - FFrom) / FSamplesPerPixel; }
  int64_t SampleUnder(double X) const;
  double MaxSamplesPerPixel() const;
  std::optional<size_t> BoundaryNear(double X) const;
  int64_t Snapped(int64_t Sample) const;
  void RequestSamples();
  void Invalidate();
  const QImage& Wave();
  QRect WaveArea() const;
  void PaintBands(QPainter& Painter);
  void PaintMarks(QPainter& Painter);

  const TLevelsWorker* FLevels = nullptr;
  TPiecesModel* FModel = nullptr;
  TSampleDecoder* FDecoder = nullptr;
  int64_t FSampleCount = 0;
  int32_t FSampleRate = 0;
  double FFrom = 0;
  double FSamplesPerPixel = 1;
  std::vector<TSilence> FSilences;
  std::vector<int64_t> FPreviewCuts;
  int64_t FPosition = 0;
  std::optional<size_t> FSelected;
  int FHighlighted = -1;

  TDecodedStretch FStretch;                        // the samples decoded last
  int64_t FRequestedFirst = 0, FRequestedEnd = 0;  // asked of the decoder last

  QImage FWave;  // the sound, drawn for the current span; null: to be drawn
  std::optional<size_t> FDragged;
  int FDrag = 0;  // the number of the current drag, for the undo history
};
