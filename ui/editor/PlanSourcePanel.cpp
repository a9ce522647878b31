#include "PlanSourcePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The shortest silence goes in tenths of a second.
constexpr int TenthsPerSecond = 10;
constexpr int MinThreshold = -80, MaxThreshold = -20;
constexpr int MinTenths = 1, MaxTenths = 100;

}  // namespace

TPlanSourcePanel::TPlanSourcePanel(QWidget* Parent) : QWidget(Parent)
{
  auto* Layout = new QVBoxLayout(this);
  auto* Top = new QFormLayout;
  FSource = new QComboBox(this);
  FSource->setObjectName("PlanSource");
  FSource->addItems({"At silences", "Every …", "A number of equal pieces", "A pasted track list"});
  FSource->setToolTip("Where the pieces come from");
  auto* SourceLabel = new QLabel("&Split:", this);
  SourceLabel->setBuddy(FSource);
  Top->addRow(SourceLabel, FSource);
  Layout->addLayout(Top);

  FPages = new QStackedWidget(this);
  FPages->addWidget(MakeSilencesPage());
  FPages->addWidget(MakeEveryPage());
  FPages->addWidget(MakeCountPage());
  FPages->addWidget(MakeListPage());
  Layout->addWidget(FPages, 1);

  FMakePieces = new QPushButton("&Make Pieces", this);
  FMakePieces->setObjectName("MakePieces");
  FMakePieces->setToolTip("Replace the pieces in the table by this plan (Undo takes it back)");
  Layout->addWidget(FMakePieces);

  connect(FSource, &QComboBox::currentIndexChanged, this, [this](int Page) {
    FPages->setCurrentIndex(Page);
    emit SourceChanged();
  });
  connect(FMakePieces, &QPushButton::clicked, this, [this] { MakePiecesClick(); });
  ShowRule();
}

QWidget* TPlanSourcePanel::MakeSilencesPage()
{
  auto* Page = new QWidget(this);
  auto* Form = new QFormLayout(Page);
  Form->setContentsMargins(0, 0, 0, 0);
  FThreshold = new QSlider(Qt::Horizontal, Page);
  FThreshold->setObjectName("SilenceThreshold");
  FThreshold->setRange(MinThreshold, MaxThreshold);
  FThreshold->setValue(-50);
  FThreshold->setPageStep(5);
  FThreshold->setToolTip("Quieter than this is silence");
  FThresholdText = new QLabel(Page);
  auto* ThresholdRow = new QHBoxLayout;
  ThresholdRow->addWidget(FThreshold, 1);
  ThresholdRow->addWidget(FThresholdText);
  auto* ThresholdLabel = new QLabel("&Threshold:", Page);
  ThresholdLabel->setBuddy(FThreshold);
  Form->addRow(ThresholdLabel, ThresholdRow);

  FMinSilence = new QSlider(Qt::Horizontal, Page);
  FMinSilence->setObjectName("MinSilence");
  FMinSilence->setRange(MinTenths, MaxTenths);
  FMinSilence->setValue(2 * TenthsPerSecond);
  FMinSilence->setPageStep(5);
  FMinSilence->setToolTip("A silence splits when it lasts at least this long");
  FMinSilenceText = new QLabel(Page);
  auto* MinRow = new QHBoxLayout;
  MinRow->addWidget(FMinSilence, 1);
  MinRow->addWidget(FMinSilenceText);
  auto* MinLabel = new QLabel("S&hortest:", Page);
  MinLabel->setBuddy(FMinSilence);
  Form->addRow(MinLabel, MinRow);

  FTrim = new QCheckBox("&Leave the silences out", Page);
  FTrim->setToolTip("Each piece without the silence at its ends; else the cut is in the middle of each silence");
  Form->addRow(FTrim);
  FSplitPoints = new QLabel(Page);
  FSplitPoints->setObjectName("SplitPoints");
  Form->addRow(FSplitPoints);

  for (QSlider* Slider : {FThreshold, FMinSilence})
    connect(Slider, &QSlider::valueChanged, this, [this] {
      ShowRule();
      emit SilenceRuleChanged();
    });
  connect(FTrim, &QCheckBox::toggled, this, [this] { emit SilenceRuleChanged(); });
  return Page;
}

QWidget* TPlanSourcePanel::MakeEveryPage()
{
  auto* Page = new QWidget(this);
  auto* Form = new QFormLayout(Page);
  Form->setContentsMargins(0, 0, 0, 0);
  FEvery = new QLineEdit("10:00", Page);
  FEvery->setObjectName("EveryLength");
  FEvery->setToolTip("The length of each piece (H:MM:SS.mmm, M:SS or seconds); the last one is the rest");
  auto* Label = new QLabel("&Length:", Page);
  Label->setBuddy(FEvery);
  Form->addRow(Label, FEvery);
  return Page;
}

QWidget* TPlanSourcePanel::MakeCountPage()
{
  auto* Page = new QWidget(this);
  auto* Form = new QFormLayout(Page);
  Form->setContentsMargins(0, 0, 0, 0);
  FCount = new QSpinBox(Page);
  FCount->setObjectName("PieceCount");
  FCount->setRange(2, 9999);
  FCount->setValue(4);
  FCount->setToolTip("This many pieces of equal length");
  auto* Label = new QLabel("Pie&ces:", Page);
  Label->setBuddy(FCount);
  Form->addRow(Label, FCount);
  return Page;
}

QWidget* TPlanSourcePanel::MakeListPage()
{
  auto* Page = new QWidget(this);
  auto* Column = new QVBoxLayout(Page);
  Column->setContentsMargins(0, 0, 0, 0);
  auto* Label = new QLabel("&Track list, one 'START [TITLE]' or 'START - END [TITLE]' a line:", Page);
  Label->setWordWrap(true);
  FList = new QPlainTextEdit(Page);
  FList->setObjectName("PastedList");
  FList->setPlaceholderText("0:00 Intro\n3:25 Second song\n7:02 - 9:30 Finale");
  FList->setToolTip("Paste a track list, as found under a video or an album");
  FList->setTabChangesFocus(true);
  Label->setBuddy(FList);
  Column->addWidget(Label);
  Column->addWidget(FList, 1);
  return Page;
}

void TPlanSourcePanel::MakePiecesClick()
{
  switch (Source()) {
  case AtSilences: emit PlanAtSilencesAsked(); break;
  case EveryLength: emit PlanEveryAsked(FEvery->text()); break;
  case PieceCount: emit PlanCountAsked(FCount->value()); break;
  case PastedList: emit PlanFromListAsked(FList->toPlainText()); break;
  }
}

void TPlanSourcePanel::ShowRule()
{
  FThresholdText->setText(QString("%1 dBFS").arg(FThreshold->value()));
  FMinSilenceText->setText(QString("%1 s").arg(MinSilenceSeconds(), 0, 'f', 1));
}

double TPlanSourcePanel::ThresholdDbfs() const
{
  return FThreshold->value();
}

double TPlanSourcePanel::MinSilenceSeconds() const
{
  return FMinSilence->value() / static_cast<double>(TenthsPerSecond);
}

bool TPlanSourcePanel::TrimSilence() const
{
  return FTrim->isChecked();
}

void TPlanSourcePanel::SetSilenceRule(double ThresholdDbfs, double MinSilenceSeconds)
{
  FThreshold->setValue(static_cast<int>(std::lround(ThresholdDbfs)));
  FMinSilence->setValue(static_cast<int>(std::lround(MinSilenceSeconds * TenthsPerSecond)));
}

void TPlanSourcePanel::ShowSplitPoints(int Count, bool Final)
{
  FSplitPoints->setText(QString("%1 split point%2%3")
                            .arg(Count)
                            .arg(Count == 1 ? "" : "s")
                            .arg(Final ? "" : " so far (the file is still being read)"));
}

TPlanSourcePanel::TSource TPlanSourcePanel::Source() const
{
  return static_cast<TSource>(FSource->currentIndex());
}

void TPlanSourcePanel::ShowSource(TSource Source)
{
  FSource->setCurrentIndex(Source);
}

bool TPlanSourcePanel::PreviewsSilences() const
{
  return Source() == AtSilences;
}
