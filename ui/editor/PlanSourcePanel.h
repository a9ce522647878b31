// Where the editor's plans come from: the cutter's sources, each on a page
// of its own. At silences, with sliders for the threshold and the shortest
// silence whose split points the views show as they move, at every one or
// only at the longest for a number of pieces; every N; a count of equal
// pieces; a pasted track list; the file's own chapters, with what was odd
// about them. Beneath the pages what tunes every plan: the shortest piece
// (a shorter one joins its neighbour), and snapping the table's boundaries
// to the silences near them. Cue sheets and track lists in files are loaded
// from the File menu. The panel only asks: the editor makes the plan.
#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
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
  enum TSource { AtSilences, EveryLength, PieceCount, PastedList, AtChapters };

  explicit TPlanSourcePanel(QWidget* Parent = nullptr);

  double ThresholdDbfs() const;
  double MinSilenceSeconds() const;
  bool TrimSilence() const;
  void SetSilenceRule(double ThresholdDbfs, double MinSilenceSeconds);
  // With the longest silences only: the number of pieces they make; else 0.
  int LongestPieces() const;
  void SetLongestPieces(bool Only, int Pieces);
  // Pieces shorter than this join a neighbour; 0: none is too short.
  double MinPieceSeconds() const;
  void SetMinPieceSeconds(double Seconds);
  double SnapWindowSeconds() const;
  void SetSnapWindowSeconds(double Seconds);
  // What the silence plan would make, in words.
  void ShowSplitPoints(const QString& Text);
  // The open file's chapters: how many, what was odd about them, and why
  // they cannot be split at (empty where they can). Without chapters their
  // source cannot be chosen.
  void ShowChapters(int Count, const QStringList& Notes, const QString& Problem);
  TSource Source() const;
  // Shows a source's page.
  void ShowSource(TSource Source);
  // Whether the panel's silence rule should be shown in the views.
  bool PreviewsSilences() const;

signals:
  // The silence rule, the choice of silences or the shortest piece changed.
  void RuleChanged();
  void SourceChanged();
  void PlanAtSilencesAsked();
  void PlanEveryAsked(const QString& Length);
  void PlanCountAsked(int Count);
  void PlanFromListAsked(const QString& List);
  void PlanAtChaptersAsked();
  void SnapAsked();

private:
  QWidget* MakeSilencesPage();
  QWidget* MakeEveryPage();
  QWidget* MakeCountPage();
  QWidget* MakeListPage();
  QWidget* MakeChaptersPage();
  void MakeTuning(QFormLayout* Form);
  void MakePiecesClick();
  void ShowRule();

  QComboBox* FSource = nullptr;
  QStackedWidget* FPages = nullptr;
  QSlider* FThreshold = nullptr;
  QLabel* FThresholdText = nullptr;
  QSlider* FMinSilence = nullptr;
  QLabel* FMinSilenceText = nullptr;
  QCheckBox* FTrim = nullptr;
  QCheckBox* FLongest = nullptr;
  QSpinBox* FLongestPieces = nullptr;
  QLabel* FSplitPoints = nullptr;
  QLineEdit* FEvery = nullptr;
  QSpinBox* FCount = nullptr;
  QPlainTextEdit* FList = nullptr;
  QLabel* FChapterCount = nullptr;
  QPlainTextEdit* FChapterNotes = nullptr;
  QSlider* FMinPiece = nullptr;
  QLabel* FMinPieceText = nullptr;
  QDoubleSpinBox* FSnapWindow = nullptr;
  QPushButton* FSnap = nullptr;
  QPushButton* FMakePieces = nullptr;
};
