// Where and how the editor writes its pieces: the folder, the name
// template (the table shows the names it gives as it is typed), what the
// tags say of the album, whether the source's own tags come along, and the
// button that writes them all.
#pragma once

#include "splitplan.h"

#include <QWidget>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TOutputPanel : public QWidget {
  Q_OBJECT
public:
  explicit TOutputPanel(QWidget* Parent = nullptr);

  QString Folder() const;
  void SetFolder(const QString& Folder);
  std::string NameTemplate() const;
  void SetNameTemplate(const QString& Template);
  TAlbum Album() const;
  void SetAlbum(const TAlbum& Album);
  bool CopySourceTags() const;
  void SetCopySourceTags(bool Copy);
  // The write button's text and whether it can be pressed.
  void ShowPieceCount(int Count, bool CanWrite);

signals:
  void FolderChanged();
  // The template or the album changed: the names and tags follow.
  void NamingChanged();
  void CopySourceTagsChanged();
  void WriteAsked();

private:
  void BrowseClick();

  QLineEdit* FFolder = nullptr;
  QLineEdit* FTemplate = nullptr;
  QLineEdit* FAlbumTitle = nullptr;
  QLineEdit* FAlbumArtist = nullptr;
  QLineEdit* FDate = nullptr;
  QLineEdit* FGenre = nullptr;
  QCheckBox* FCopyTags = nullptr;
  QPushButton* FWrite = nullptr;
  TAlbum FAlbum;  // with what the fields do not show (the comment)
};
