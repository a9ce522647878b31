/*
 * Builds the panel in which the user chooses how a plan is made, and reports the choices as
 * signals; it makes no pieces itself. The box at the top picks one of the stacked pages, and the
 * button below sends the request that belongs to the page shown. Changes to the silence rule or
 * the shortest piece are announced at once through RuleChanged, which carries no values, so a
 * listener reads them from the getters. The setters go through the same widgets and so raise the
 * same signals when a value really changes.
 */
#include "PlanSourcePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The shortest silence goes in tenths of a second.
constexpr int TenthsPerSecond = 10;
// In whole dBFS, one slider step each.
constexpr int MinThreshold = -80, MaxThreshold = -20;
// From 0.1 to 10 seconds.
constexpr int MinTenths = 1, MaxTenths = 100;
// The shortest piece, in whole seconds; 0 lets every piece be.
constexpr int MostMinPieceSeconds = 300;

QSlider* MakeSlider(QWidget* Parent, const char* Name, int Low, int High, int Value, const QString& Tip)
{
  auto* Slider = new QSlider(Qt::Horizontal, Parent);
  Slider->setObjectName(Name);
  // The range must come before the value: a new slider runs from 0 to 99 and would hold a
  // threshold of -50 at 0.
  Slider->setRange(Low, High);
  Slider->setValue(Value);
  Slider->setPageStep(5);
  Slider->setToolTip(Tip);
  return Slider;
}

// A slider and the label that shows its value, in a row under Caption.
QLabel* AddSliderRow(QFormLayout* Form, const QString& Caption, QSlider* Slider)
{
  // Left empty here; ShowRule writes the text, at the end of the constructor and after each change
  // of a slider.
  auto* Text = new QLabel(Slider->parentWidget());
  auto* Row = new QHBoxLayout;
  Row->addWidget(Slider, 1);
  Row->addWidget(Text);
  auto* Label = new QLabel(Caption, Slider->parentWidget());
  Label->setBuddy(Slider);
  Form->addRow(Label, Row);
  return Text;
}

// Has no full stop, as ShowChapters uses it both as a tooltip and, with a stop added, as the text
// of the page.
QString NoChaptersTip()
{
  return "The file has no chapters (no ID3v2 CHAP frame) to split at";
}

}  // namespace

TPlanSourcePanel::TPlanSourcePanel(QWidget* Parent) : QWidget(Parent)
{
  auto* Layout = new QVBoxLayout(this);
  auto* Top = new QFormLayout;
  FSource = new QComboBox(this);
  FSource->setObjectName("PlanSource");
  // The order of these items, of the pages added below and of the values of TSource must agree:
  // the index of the box is used as a page number and cast to a TSource.
  FSource->addItems(
      {"At silences", "Every …", "A number of equal pieces", "A pasted track list", "At the file's chapters"});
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
  FPages->addWidget(MakeChaptersPage());
  Layout->addWidget(FPages, 1);

  auto* Tuning = new QFormLayout;
  MakeTuning(Tuning);
  Layout->addLayout(Tuning);

  FMakePieces = new QPushButton("&Make Pieces", this);
  FMakePieces->setObjectName("MakePieces");
  FMakePieces->setToolTip("Replace the pieces in the table by this plan (Undo takes it back)");
  Layout->addWidget(FMakePieces);

  // Connected once the box is filled and the pages exist, as filling an empty box already changes
  // its index.
  connect(FSource, &QComboBox::currentIndexChanged, this, [this](int Page) {
    FPages->setCurrentIndex(Page);
    emit SourceChanged();
  });
  connect(FMakePieces, &QPushButton::clicked, this, [this] { MakePiecesClick(); });
  // These two need all pages and the tuning row in place, since they write to labels and sliders
  // made there. With no chapters known yet, the chapter entry starts out disabled.
  ShowChapters(0, {}, {});
  ShowRule();
}

QWidget* TPlanSourcePanel::MakeSilencesPage()
{
  auto* Page = new QWidget(this);
  auto* Form = new QFormLayout(Page);
  Form->setContentsMargins(0, 0, 0, 0);
  FThreshold = MakeSlider(Page, "SilenceThreshold", MinThreshold, MaxThreshold, -50, "Quieter than this is silence");
  FThresholdText = AddSliderRow(Form, "&Threshold:", FThreshold);
  FMinSilence = MakeSlider(Page, "MinSilence", MinTenths, MaxTenths, 2 * TenthsPerSecond,
                           "A silence splits when it lasts at least this long");
  FMinSilenceText = AddSliderRow(Form, "S&hortest silence:", FMinSilence);

  FTrim = new QCheckBox("&Leave the silences out", Page);
  FTrim->setToolTip("Each piece without the silence at its ends; else the cut is in the middle of each silence");
  Form->addRow(FTrim);
  FLongest = new QCheckBox("Only the l&ongest, for", Page);
  FLongest->setObjectName("LongestOnly");
  FLongest->setToolTip("Cut only at the longest silences, as many as the pieces need");
  FLongestPieces = new QSpinBox(Page);
  FLongestPieces->setObjectName("LongestPieces");
  // Starts at 2, the fewest pieces that need a cut.
  FLongestPieces->setRange(2, 9999);
  FLongestPieces->setValue(4);
  FLongestPieces->setSuffix(" pieces");
  FLongestPieces->setToolTip("How many pieces the longest silences make");
  // Matches the unticked box beside it; the toggled handler below keeps the two in step from then
  // on.
  FLongestPieces->setEnabled(false);
  auto* LongestRow = new QHBoxLayout;
  LongestRow->addWidget(FLongest);
  LongestRow->addWidget(FLongestPieces);
  LongestRow->addStretch(1);
  Form->addRow(LongestRow);
  FSplitPoints = new QLabel(Page);
  FSplitPoints->setObjectName("SplitPoints");
  FSplitPoints->setWordWrap(true);
  Form->addRow(FSplitPoints);

  // The labels are brought up to date before RuleChanged goes out, so whoever handles it finds the
  // panel already showing the new rule.
  for (QSlider* Slider : {FThreshold, FMinSilence})
    connect(Slider, &QSlider::valueChanged, this, [this] {
      ShowRule();
      emit RuleChanged();
    });
  connect(FTrim, &QCheckBox::toggled, this, [this] { emit RuleChanged(); });
  connect(FLongest, &QCheckBox::toggled, this, [this](bool Only) {
    FLongestPieces->setEnabled(Only);
    emit RuleChanged();
  });
  connect(FLongestPieces, &QSpinBox::valueChanged, this, [this] { emit RuleChanged(); });
  return Page;
}

// The text is not parsed here: MakePiecesClick passes it on as typed. Typing in it raises no
// signal of the panel, and the same goes for the piece count and the pasted list.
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
  // Tab moves on to the next widget instead of being typed into the list.
  FList->setTabChangesFocus(true);
  Label->setBuddy(FList);
  Column->addWidget(Label);
  Column->addWidget(FList, 1);
  return Page;
}

// Both widgets start empty; ShowChapters fills them and hides the notes when there are none.
QWidget* TPlanSourcePanel::MakeChaptersPage()
{
  auto* Page = new QWidget(this);
  auto* Column = new QVBoxLayout(Page);
  Column->setContentsMargins(0, 0, 0, 0);
  FChapterCount = new QLabel(Page);
  FChapterCount->setObjectName("ChapterCount");
  FChapterCount->setWordWrap(true);
  FChapterNotes = new QPlainTextEdit(Page);
  FChapterNotes->setObjectName("ChapterNotes");
  FChapterNotes->setReadOnly(true);
  FChapterNotes->setTabChangesFocus(true);
  FChapterNotes->setToolTip("What the chapters leave unclear, and how the pieces settle it");
  Column->addWidget(FChapterCount);
  Column->addWidget(FChapterNotes, 1);
  return Page;
}

// These rows stand below the stacked pages, so they stay in view whichever source is chosen.
void TPlanSourcePanel::MakeTuning(QFormLayout* Form)
{
  FMinPiece = MakeSlider(this, "MinPieceLength", 0, MostMinPieceSeconds, 0,
                         "A piece shorter than this joins the piece before it (the first one the piece after it)");
  FMinPieceText = AddSliderRow(Form, "Shortest p&iece:", FMinPiece);
  // The shortest piece is part of the rule, so a change is announced like one of the silence
  // sliders.
  connect(FMinPiece, &QSlider::valueChanged, this, [this] {
    ShowRule();
    emit RuleChanged();
  });

  FSnapWindow = new QDoubleSpinBox(this);
  FSnapWindow->setObjectName("SnapWindow");
  FSnapWindow->setRange(0.1, 60);
  FSnapWindow->setDecimals(1);
  FSnapWindow->setSingleStep(0.5);
  FSnapWindow->setValue(5);
  FSnapWindow->setSuffix(" s");
  FSnapWindow->setToolTip("How far from a boundary a silence may lie for the boundary to snap to it");
  FSnap = new QPushButton("Sn&ap to Silences", this);
  FSnap->setObjectName("SnapToSilences");
  FSnap->setToolTip("Move every boundary to the middle of the nearest silence within this reach (Ctrl+Shift+M)");
  auto* SnapRow = new QHBoxLayout;
  SnapRow->addWidget(FSnapWindow);
  SnapRow->addWidget(FSnap, 1);
  auto* Label = new QLabel("Snap &within:", this);
  Label->setBuddy(FSnapWindow);
  Form->addRow(Label, SnapRow);
  // The signal carries no reach: its receiver reads that from SnapWindowSeconds. Changing the
  // reach alone announces nothing.
  connect(FSnap, &QPushButton::clicked, this, [this] { emit SnapAsked(); });
}

// The three sources with an input of their own send it along. The silence and chapter requests
// carry nothing; the silence rule is read through the getters.
void TPlanSourcePanel::MakePiecesClick()
{
  switch (Source()) {
  case AtSilences: emit PlanAtSilencesAsked(); break;
  case EveryLength: emit PlanEveryAsked(FEvery->text()); break;
  case PieceCount: emit PlanCountAsked(FCount->value()); break;
  case PastedList: emit PlanFromListAsked(FList->toPlainText()); break;
  case AtChapters: emit PlanAtChaptersAsked(); break;
  }
}

void TPlanSourcePanel::ShowRule()
{
  FThresholdText->setText(QString("%1 dBFS").arg(FThreshold->value()));
  // A slider at 20 shows as "2.0 s".
  FMinSilenceText->setText(QString("%1 s").arg(MinSilenceSeconds(), 0, 'f', 1));
  FMinPieceText->setText(FMinPiece->value() == 0 ? QString("any") : QString("%1 s").arg(FMinPiece->value()));
}

double TPlanSourcePanel::ThresholdDbfs() const
{
  return FThreshold->value();
}

double TPlanSourcePanel::MinSilenceSeconds() const
{
  // Divides as double, so 15 tenths give 1.5 and not 1.
  return FMinSilence->value() / static_cast<double>(TenthsPerSecond);
}

bool TPlanSourcePanel::TrimSilence() const
{
  return FTrim->isChecked();
}

// Values are rounded to the steps of the sliders and held within their ranges: 1.25 s becomes 13
// tenths, and 0.02 s becomes the least, 1 tenth. If both values change, RuleChanged goes out
// twice, the first time with the old shortest silence still in place.
void TPlanSourcePanel::SetSilenceRule(double ThresholdDbfs, double MinSilenceSeconds)
{
  FThreshold->setValue(static_cast<int>(std::lround(ThresholdDbfs)));
  FMinSilence->setValue(static_cast<int>(std::lround(MinSilenceSeconds * TenthsPerSecond)));
}

// 0 means that the number of cuts is not limited; the spin box keeps its number while it is
// disabled.
int TPlanSourcePanel::LongestPieces() const
{
  return FLongest->isChecked() ? FLongestPieces->value() : 0;
}

void TPlanSourcePanel::SetLongestPieces(bool Only, int Pieces)
{
  // The number goes in before the box is ticked, so that the RuleChanged sent by turning the limit
  // on already finds the new number.
  FLongestPieces->setValue(Pieces);
  FLongest->setChecked(Only);
}

double TPlanSourcePanel::MinPieceSeconds() const
{
  return FMinPiece->value();
}

void TPlanSourcePanel::SetMinPieceSeconds(double Seconds)
{
  // Rounded to whole seconds and held within 0 to 300; 0.4 becomes 0, which ShowRule shows as
  // "any".
  FMinPiece->setValue(static_cast<int>(std::lround(Seconds)));
}

double TPlanSourcePanel::SnapWindowSeconds() const
{
  return FSnapWindow->value();
}

void TPlanSourcePanel::SetSnapWindowSeconds(double Seconds)
{
  // The spin box keeps one decimal and holds the value within 0.1 to 60, so the getter may return
  // something other than what was set.
  FSnapWindow->setValue(Seconds);
}

void TPlanSourcePanel::ShowSplitPoints(const QString& Text)
{
  FSplitPoints->setText(Text);
}

void TPlanSourcePanel::ShowChapters(int Count, const QStringList& Notes, const QString& Problem)
{
  // QComboBox has no call to disable a single entry, so this goes through its model. The cast
  // holds as long as the box keeps the standard item model it is created with.
  QStandardItem* Item = qobject_cast<QStandardItemModel*>(FSource->model())->item(AtChapters);
  Item->setEnabled(Count > 0);
  Item->setToolTip(Count > 0 ? QString("Each of the file's %1 chapters a piece, titled as it is").arg(Count)
                             : NoChaptersTip());
  // Disabling an entry does not deselect it, so a panel showing the chapters must be moved to
  // another source. That sends SourceChanged.
  if (Count == 0 && Source() == AtChapters)
    ShowSource(AtSilences);
  // A Problem changes just the text: with chapters present, the entry stays enabled. One chapter
  // without notes reads "1 chapter, each a piece titled as it is."
  if (Count == 0)
    FChapterCount->setText(NoChaptersTip() + ".");
  else if (!Problem.isEmpty())
    FChapterCount->setText(QString("The file's %1 chapters cannot be split at: %2").arg(Count).arg(Problem));
  else
    FChapterCount->setText(QString("%1 chapter%2, each a piece titled as it is%3")
                               .arg(Count)
                               .arg(Count == 1 ? "" : "s")
                               .arg(Notes.isEmpty() ? "." : "; what they leave unclear:"));
  FChapterNotes->setPlainText(Notes.join("\n"));
  FChapterNotes->setVisible(!Notes.isEmpty());
}

TPlanSourcePanel::TSource TPlanSourcePanel::Source() const
{
  return static_cast<TSource>(FSource->currentIndex());
}

void TPlanSourcePanel::ShowSource(TSource Source)
{
  // Turns the page and sends SourceChanged through the box's own signal; nothing happens if Source
  // is already chosen.
  FSource->setCurrentIndex(Source);
}

bool TPlanSourcePanel::PreviewsSilences() const
{
  return Source() == AtSilences;
}
