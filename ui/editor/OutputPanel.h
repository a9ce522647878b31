// Where and how the editor writes its pieces: the folder, the name
// template (the table shows the names it gives as it is typed), what the
// tags say of the album, the fades of every piece and the loudness the
// table's gains are normalised to, whether the source's own tags come
// along, and the buttons that write them all, or mark them as chapters of
// a copy of the source.
#pragma once

#include "splitplan.h"

#include <QWidget>
#include <string>

class QCheckBox;
class QDoubleSpinBox;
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
  // Seconds at the start and end of every piece; 0: none.
  double FadeInSeconds() const;
  double FadeOutSeconds() const;
  void SetFades(double InSeconds, double OutSeconds);
  double TargetLufs() const;
  bool NormalizeAsAlbum() const;
  void SetNormalizing(double TargetLufs, bool AsAlbum);
  // The write button's text and whether it and the other buttons can be
  // pressed.
  void ShowPieceCount(int Count, bool CanWrite, bool CanMark, bool CanNormalize);

signals:
  void FolderChanged();
  // The template or the album changed: the names and tags follow.
  void NamingChanged();
  void CopySourceTagsChanged();
  // The fades or the normalising's target changed.
  void GainSettingsChanged();
  void NormalizeAsked();
  void WriteAsked();
  void WriteChaptersAsked();

private:
  void BrowseClick();
  QDoubleSpinBox* MakeSeconds(const char* Name, const QString& Tip);

  QLineEdit* FFolder = nullptr;
  QLineEdit* FTemplate = nullptr;
  QLineEdit* FAlbumTitle = nullptr;
  QLineEdit* FAlbumArtist = nullptr;
  QLineEdit* FDate = nullptr;
  QLineEdit* FGenre = nullptr;
  QDoubleSpinBox* FFadeIn = nullptr;
  QDoubleSpinBox* FFadeOut = nullptr;
  QDoubleSpinBox* FTarget = nullptr;
  QCheckBox* FAlbumGain = nullptr;
  QPushButton* FNormalize = nullptr;
  QCheckBox* FCopyTags = nullptr;
  QPushButton* FWrite = nullptr;
  QPushButton* FWriteChapters = nullptr;
  TAlbum FAlbum;  // with what the fields do not show (the comment)
};
