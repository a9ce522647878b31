#include "ssSysUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString IncludeTrailingSeparator(const QString& Path)
{
  // Qt accepts "/" on every platform, so a path that already ends in it
  // needs nothing more, also on Windows.
  if (Path.isEmpty() || Path.endsWith(QDir::separator()) || Path.endsWith(u'/'))
    return Path;
  return Path + QDir::separator();
}

QString IncludeBackslashIfExists(const QString& Path)
{
  return QFileInfo(Path).isDir() ? IncludeTrailingSeparator(Path) : Path;
}

bool BrowseForFolder(QString& Path, const QString& Title, QWidget* Owner)
{
  // It opens at the folder Path names, so the user starts from the current one.
  const QString Start = QFileInfo(Path).isDir() ? Path : QString();
  const QString Chosen = QFileDialog::getExistingDirectory(Owner, Title, Start);
  if (Chosen.isEmpty())
    return false;  // cancelled
  Path = IncludeBackslashIfExists(QDir::toNativeSeparators(Chosen));
  return true;
}

bool SelectDirectory(QString& Path, const QString& Title)
{
  return BrowseForFolder(Path, Title, QApplication::activeWindow());
}

QString GetSpecialFolderPath(QStandardPaths::StandardLocation Location)
{
  const QString Folder = QStandardPaths::writableLocation(Location);
  if (Folder.isEmpty())
    return {};
  // Callers rely on the folder being there; whether it could be made shows
  // later, when something is written into it.
  QDir().mkpath(Folder);
  return QDir::toNativeSeparators(Folder);
}

bool EnsureDirectory(const QString& Path)
{
  if (Path.trimmed().isEmpty())
    return false;
  // The path is created as given, blanks included: only an all-blank path
  // is refused.
  QDir().mkpath(Path);
  return QFileInfo(Path).isDir();
}
