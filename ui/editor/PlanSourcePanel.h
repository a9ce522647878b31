// Where the editor's plans come from: the cutter's sources, each on a page
// of its own. At silences, with sliders for the threshold and the shortest
// silence whose split points the views show as they move; every N; a count
// of equal pieces; a pasted track list. Cue sheets and track lists in files
// are loaded from the File menu. The panel only asks: the editor makes the
// plan. (Chapters would be a further page here.)
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;

class TPlanSourcePanel : public QWidget {
  Q_OBJECT
public:
  enum TSource { AtSilences, EveryLength, PieceCount, PastedList };

  explicit TPlanSourcePanel(QWidget* Parent = nullptr);

  double ThresholdDbfs() const;
  double MinSilenceSeconds() const;
  bool TrimSilence() const;
  void SetSilenceRule(double ThresholdDbfs, double MinSilenceSeconds);
  // How many split points the silence rule finds, and whether the levels
  // are all known yet.
  void ShowSplitPoints(int Count, bool Final);
  TSource Source() const;
  // Shows a source's page.
  void ShowSource(TSource Source);
  // Whether the panel's silence rule should be shown in the views.
  bool PreviewsSilences() const;

signals:
  void SilenceRuleChanged();
  void SourceChanged();
  void PlanAtSilencesAsked();
  void PlanEveryAsked(const QString& Length);
  void PlanCountAsked(int Count);
  void PlanFromListAsked(const QString& List);

private:
  QWidget* MakeSilencesPage();
  QWidget* MakeEveryPage();
  QWidget* MakeCountPage();
  QWidget* MakeListPage();
  void MakePiecesClick();
  void ShowRule();

  QComboBox* FSource = nullptr;
  QStackedWidget* FPages = nullptr;
  QSlider* FThreshold = nullptr;
  QLabel* FThresholdText = nullptr;
  QSlider* FMinSilence = nullptr;
  QLabel* FMinSilenceText = nullptr;
  QCheckBox* FTrim = nullptr;
  QLabel* FSplitPoints = nullptr;
  QLineEdit* FEvery = nullptr;
  QSpinBox* FCount = nullptr;
  QPlainTextEdit* FList = nullptr;
  QPushButton* FMakePieces = nullptr;
};
