#include "OutputPanel.h"

#include "names.h"
#include "ssSysUtils.h"

#include <QCheckBox>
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
  FTemplate->setText(DefaultNameTemplate);
  AddRow(Form, "Na&mes:", FTemplate);
  FAlbumTitle = MakeField(this, "AlbumTitle", "The album tag of every piece");
  AddRow(Form, "Al&bum:", FAlbumTitle);
  FAlbumArtist = MakeField(this, "AlbumArtist", "The album artist, and the artist of pieces that name none");
  AddRow(Form, "Album a&rtist:", FAlbumArtist);
  FDate = MakeField(this, "AlbumDate", "The year (or date) tag of every piece");
  AddRow(Form, "&Year:", FDate);
  FGenre = MakeField(this, "AlbumGenre", "The genre tag of every piece");
  AddRow(Form, "&Genre:", FGenre);

  FCopyTags = new QCheckBox("&Copy the source's tags (its picture too)", this);
  FCopyTags->setObjectName("CopySourceTags");
  FCopyTags->setToolTip("Every piece starts from the source's ID3v2 tag; the fields above and the table come on top");
  Layout->addWidget(FCopyTags);
  Layout->addStretch(1);

  FWrite = new QPushButton(this);
  FWrite->setObjectName("WritePieces");
  FWrite->setToolTip("Write all pieces at once (Ctrl+Return): none has its name until all are written");
  Layout->addWidget(FWrite);
  ShowPieceCount(0, false);

  connect(Browse, &QToolButton::clicked, this, [this] { BrowseClick(); });
  connect(FFolder, &QLineEdit::textChanged, this, [this] { emit FolderChanged(); });
  for (QLineEdit* Field : {FTemplate, FAlbumTitle, FAlbumArtist, FDate, FGenre})
    connect(Field, &QLineEdit::textChanged, this, [this] { emit NamingChanged(); });
  connect(FCopyTags, &QCheckBox::toggled, this, [this] { emit CopySourceTagsChanged(); });
  connect(FWrite, &QPushButton::clicked, this, [this] { emit WriteAsked(); });
}

void TOutputPanel::BrowseClick()
{
  QString Folder = FFolder->text();
  if (SelectDirectory(Folder, "Folder for the pieces") && !Folder.isEmpty())
    FFolder->setText(Folder);
}

QString TOutputPanel::Folder() const
{
  return FFolder->text().trimmed();
}

void TOutputPanel::SetFolder(const QString& Folder)
{
  FFolder->setText(Folder);
}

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
    FAlbumTitle->setText(QString::fromStdString(Album.Title));
    FAlbumArtist->setText(QString::fromStdString(Album.Performer));
    FDate->setText(QString::fromStdString(Album.Date));
    FGenre->setText(QString::fromStdString(Album.Genre));
  }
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

void TOutputPanel::ShowPieceCount(int Count, bool CanWrite)
{
  FWrite->setText(Count == 1 ? QString("&Write 1 Piece") : QString("&Write %1 Pieces").arg(Count));
  FWrite->setEnabled(CanWrite);
}
