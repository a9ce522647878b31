#include "OutputName.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr const char* OutputExtension = ".mp3";

bool EndsWithSeparator(const QString& Path)
{
#ifdef Q_OS_WIN
  return Path.endsWith(u'\\') || Path.endsWith(u'/');
#else
  return Path.endsWith(u'/');
#endif
}
} // namespace

QString WithTrailingSeparator(const QString& Folder)
{
  if (Folder.isEmpty() || EndsWithSeparator(Folder))
    return Folder;
  return Folder + QDir::separator();
}

QString OutputBaseName(const QString& SourcePath)
{
  const QString Name = QFileInfo(SourcePath).fileName();
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? Name : Name.left(Dot);
}

QString OutputFileName(const QString& Folder, const QString& SourcePath, int Number)
{
  return WithTrailingSeparator(Folder) + OutputBaseName(SourcePath) + u'(' + QString::number(Number) +
         u')' + QLatin1String(OutputExtension);
}

int FirstFreeOutputNumber(const QString& Folder, const QString& SourcePath, int From)
{
  int Number = From;
  while (QFileInfo::exists(OutputFileName(Folder, SourcePath, Number)))
    ++Number;
  return Number;
}
