/*
 * Builds the form of output settings in code and turns each change or click in it into one of the
 * panel's own signals. The widgets themselves hold the settings: the getters read them on each
 * call, and the setters write to them, so a setter that changes something signals just as typing
 * does. Only the album has a copy beside the fields, FAlbum, for the parts that no field shows.
 * The panel writes and measures nothing itself; whoever listens does that, and tells it through
 * ShowPieceCount which buttons may be pressed.
 */
#include "OutputPanel.h"

#include "names.h"
#include "ssSysUtils.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* MakeField(QWidget* Parent, const char* Name, const QString& Tip)
{
  auto* Field = new QLineEdit(Parent);
  Field->setObjectName(Name);
  Field->setToolTip(Tip);
  Field->setClearButtonEnabled(true);
  return Field;
}

// The caption's & gives a shortcut that puts the focus into Field, its buddy. With a Row, the
// whole layout goes beside the caption and Field must already be part of it; without one, Field
// stands there alone.
void AddRow(QFormLayout* Form, const QString& Caption, QWidget* Field, QLayout* Row = nullptr)
{
  auto* Label = new QLabel(Caption, Field->parentWidget());
  Label->setBuddy(Field);
  if (Row)
    Form->addRow(Label, Row);
  else
    Form->addRow(Label, Field);
}

}  // namespace

TOutputPanel::TOutputPanel(QWidget* Parent) : QWidget(Parent)
{
  auto* Layout = new QVBoxLayout(this);
  auto* Form = new QFormLayout;
  Layout->addLayout(Form);

  FFolder = MakeField(this, "OutputFolder", "The folder the pieces are written into; made if it is not there");
  auto* Browse = new QToolButton(this);
  Browse->setObjectName("BrowseFolder");
  Browse->setText("…");
  Browse->setToolTip("Choose the folder");
  auto* FolderRow = new QHBoxLayout;
  FolderRow->addWidget(FFolder, 1);
  FolderRow->addWidget(Browse);
  AddRow(Form, "F&older:", FFolder, FolderRow);

  FTemplate = MakeField(this, "NameTemplate",
                        "The pieces' file names: {n} the number, {title}, {artist}, {album}, {source} the file's name");
  // Set before the connections below are made, so the default template raises no NamingChanged.
  FTemplate->setText(DefaultNameTemplate);
  AddRow(Form, "Na&mes:", FTemplate);
  FAlbumTitle = MakeField(this, "AlbumTitle", "The album tag of every piece");
  AddRow(Form, "Al&bum:", FAlbumTitle);
  FAlbumArtist = MakeField(this, "AlbumArtist", "The album artist, and the artist of pieces that name none");
  AddRow(Form, "Album a&rtist:", FAlbumArtist);
  FDate = MakeField(this, "AlbumDate", "The year (or date) tag of every piece");
  FGenre = MakeField(this, "AlbumGenre", "The genre tag of every piece");
  auto* DateRow = new QHBoxLayout;
  DateRow->addWidget(FDate, 1);
  // AddRow captions just the first field of a row, so the second one here gets its own label and
  // buddy by hand.
  auto* GenreLabel = new QLabel("&Genre:", this);
  GenreLabel->setBuddy(FGenre);
  DateRow->addWidget(GenreLabel);
  DateRow->addWidget(FGenre, 2);
  AddRow(Form, "&Year:", FDate, DateRow);

  FFadeIn = MakeSeconds("FadeIn", "Every piece rises from 60 dB down over this long at its start, in 1.5 dB steps");
  FFadeOut = MakeSeconds("FadeOut", "Every piece falls to 60 dB down over this long at its end");
  auto* FadeRow = new QHBoxLayout;
  FadeRow->addWidget(FFadeIn, 1);
  auto* OutLabel = new QLabel("ou&t", this);
  OutLabel->setBuddy(FFadeOut);
  FadeRow->addWidget(OutLabel);
  FadeRow->addWidget(FFadeOut, 1);
  AddRow(Form, "Fade &in:", FFadeIn, FadeRow);

  FTarget = new QDoubleSpinBox(this);
  FTarget->setObjectName("TargetLoudness");
  // The range has to come before the value: a spin box starts with a minimum of 0 and would turn
  // -18 into 0.
  FTarget->setRange(-40, 0);
  FTarget->setDecimals(1);
  FTarget->setValue(-18);
  FTarget->setSuffix(" LUFS");
  FTarget->setToolTip("The loudness (EBU R128) Normalize brings the pieces nearest to");
  FAlbumGain = new QCheckBox("&as an album", this);
  FAlbumGain->setObjectName("NormalizeAlbum");
  FAlbumGain->setToolTip("One gain for all pieces, from their loudness together, so that they keep their levels");
  FNormalize = new QPushButton("Normali&ze", this);
  FNormalize->setObjectName("Normalize");
  FNormalize->setToolTip("Measure the pieces and set their gains in the table (Ctrl+Shift+N; Undo takes it back)");
  auto* LoudnessRow = new QHBoxLayout;
  LoudnessRow->addWidget(FTarget);
  LoudnessRow->addWidget(FAlbumGain);
  LoudnessRow->addWidget(FNormalize, 1);
  AddRow(Form, "&Loudness:", FTarget, LoudnessRow);

  FCopyTags = new QCheckBox("&Copy the source's tags (its picture too)", this);
  FCopyTags->setObjectName("CopySourceTags");
  FCopyTags->setToolTip("Every piece starts from the source's ID3v2 tag; the fields above and the table come on top");
  Layout->addWidget(FCopyTags);
  Layout->addStretch(1);

  FWrite = new QPushButton(this);
  FWrite->setObjectName("WritePieces");
  FWrite->setToolTip("Write all pieces at once (Ctrl+Return): none has its name until all are written");
  FWriteChapters = new QPushButton("Write C&hapters…", this);
  FWriteChapters->setObjectName("WriteChapters");
  FWriteChapters->setToolTip("Instead of cutting, write a copy of the source with the pieces as its chapters "
                             "(Ctrl+Shift+Return)");
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(FWrite, 2);
  Buttons->addWidget(FWriteChapters, 1);
  Layout->addLayout(Buttons);
  // Gives the write button its first text, "Write 0 Pieces", and keeps all three buttons disabled
  // until a caller reports real pieces.
  ShowPieceCount(0, false, false, false);

  // The connections come last, so nothing set up above is heard as a change by the user.
  connect(Browse, &QToolButton::clicked, this, [this] { BrowseClick(); });
  connect(FFolder, &QLineEdit::textChanged, this, [this] { emit FolderChanged(); });
  // All five feed the names or the tags, so one signal serves them; a listener reads NameTemplate
  // and Album again rather than being told which field it was.
  for (QLineEdit* Field : {FTemplate, FAlbumTitle, FAlbumArtist, FDate, FGenre})
    connect(Field, &QLineEdit::textChanged, this, [this] { emit NamingChanged(); });
  connect(FCopyTags, &QCheckBox::toggled, this, [this] { emit CopySourceTagsChanged(); });
  for (QDoubleSpinBox* Field : {FFadeIn, FFadeOut, FTarget})
    connect(Field, &QDoubleSpinBox::valueChanged, this, [this] { emit GainSettingsChanged(); });
  connect(FAlbumGain, &QCheckBox::toggled, this, [this] { emit GainSettingsChanged(); });
  connect(FNormalize, &QPushButton::clicked, this, [this] { emit NormalizeAsked(); });
  connect(FWrite, &QPushButton::clicked, this, [this] { emit WriteAsked(); });
  connect(FWriteChapters, &QPushButton::clicked, this, [this] { emit WriteChaptersAsked(); });
}

// A fade length from 0 to 60 seconds in hundredths, half a second for each click of the arrows. A
// spin box shows its special text at its minimum, so 0 reads "none" while value() still gives 0.
QDoubleSpinBox* TOutputPanel::MakeSeconds(const char* Name, const QString& Tip)
{
  auto* Field = new QDoubleSpinBox(this);
  Field->setObjectName(Name);
  Field->setRange(0, 60);
  Field->setDecimals(2);
  Field->setSingleStep(0.5);
  Field->setSuffix(" s");
  Field->setSpecialValueText("none");
  Field->setToolTip(Tip);
  return Field;
}

// The dialog is handed the field's present text. The field changes only if a folder was chosen and
// is not empty, and FolderChanged then follows from textChanged.
void TOutputPanel::BrowseClick()
{
  QString Folder = FFolder->text();
  if (SelectDirectory(Folder, "Folder for the pieces") && !Folder.isEmpty())
    FFolder->setText(Folder);
}

// Spaces around the path are dropped on reading only; the field keeps what was typed.
QString TOutputPanel::Folder() const
{
  return FFolder->text().trimmed();
}

void TOutputPanel::SetFolder(const QString& Folder)
{
  FFolder->setText(Folder);
}

// Taken exactly as typed, untrimmed, unlike the folder and the album's fields.
std::string TOutputPanel::NameTemplate() const
{
  return FTemplate->text().toStdString();
}

void TOutputPanel::SetNameTemplate(const QString& Template)
{
  FTemplate->setText(Template);
}

TAlbum TOutputPanel::Album() const
{
  // Starts from the album last set, so what has no field here comes back unchanged, and then lays
  // the four fields over it.
  TAlbum Album = FAlbum;
  Album.Title = FAlbumTitle->text().trimmed().toStdString();
  Album.Performer = FAlbumArtist->text().trimmed().toStdString();
  Album.Date = FDate->text().trimmed().toStdString();
  Album.Genre = FGenre->text().trimmed().toStdString();
  return Album;
}

void TOutputPanel::SetAlbum(const TAlbum& Album)
{
  FAlbum = Album;
  {
    // One change for all fields.
    const QSignalBlocker Quiet(this);
    // The blocker silences this panel, not the fields: their textChanged still arrives, but the
    // NamingChanged it would emit is swallowed. Without it a listener could read an album half old
    // and half new, up to four times.
    FAlbumTitle->setText(QString::fromStdString(Album.Title));
    FAlbumArtist->setText(QString::fromStdString(Album.Performer));
    FDate->setText(QString::fromStdString(Album.Date));
    FGenre->setText(QString::fromStdString(Album.Genre));
  }
  // Stands outside the block because the blocker would swallow it too. It goes out even when no
  // field's text changed, since FAlbum may have.
  emit NamingChanged();
}

bool TOutputPanel::CopySourceTags() const
{
  return FCopyTags->isChecked();
}

void TOutputPanel::SetCopySourceTags(bool Copy)
{
  FCopyTags->setChecked(Copy);
}

double TOutputPanel::FadeInSeconds() const
{
  return FFadeIn->value();
}

double TOutputPanel::FadeOutSeconds() const
{
  return FFadeOut->value();
}

// Values outside 0 to 60 are brought into the range. Each box that really changes emits
// GainSettingsChanged, so one call can give two signals, and at the first of them the fade out is
// still the old one.
void TOutputPanel::SetFades(double InSeconds, double OutSeconds)
{
  FFadeIn->setValue(InSeconds);
  FFadeOut->setValue(OutSeconds);
}

double TOutputPanel::TargetLufs() const
{
  return FTarget->value();
}

bool TOutputPanel::NormalizeAsAlbum() const
{
  return FAlbumGain->isChecked();
}

// As with the fades, the target is set first and may signal before the check box has its new
// state; equal values signal nothing.
void TOutputPanel::SetNormalizing(double TargetLufs, bool AsAlbum)
{
  FTarget->setValue(TargetLufs);
  FAlbumGain->setChecked(AsAlbum);
}

// The flags are independent of Count and of each other; the caller works them out. The text is set
// anew each time because it holds the number: 1 gives "Write 1 Piece", 12 gives "Write 12 Pieces".
void TOutputPanel::ShowPieceCount(int Count, bool CanWrite, bool CanMark, bool CanNormalize)
{
  FWrite->setText(Count == 1 ? QString("&Write 1 Piece") : QString("&Write %1 Pieces").arg(Count));
  FWrite->setEnabled(CanWrite);
  FWriteChapters->setEnabled(CanMark);
  FNormalize->setEnabled(CanNormalize);
}
