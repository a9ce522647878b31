/*
 * Builds segment file names from the source's base name and a number, and probes the disk for a
 * number not yet taken.
 */
#include "OutputName.h"

#include "ssSysUtils.h"

#include <QFileInfo>

namespace {
constexpr const char* OutputExtension = ".mp3";
}

QString OutputBaseName(const QString& SourcePath)
{
  const QString Name = QFileInfo(SourcePath).fileName();
  const qsizetype Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? Name : Name.left(Dot);
}

QString OutputFileName(const QString& Folder, const QString& SourcePath, int Number)
{
  return IncludeTrailingSeparator(Folder) + OutputBaseName(SourcePath) + u'(' + QString::number(Number) + u')' +
         QLatin1String(OutputExtension);
}

int FirstFreeOutputNumber(const QString& Folder, const QString& SourcePath, int From)
{
  // With (1) and (3) present, From = 1 gives 2 and From = 3 gives 4; a folder of that name also
  // counts as taken.
  int Number = From;
  while (QFileInfo::exists(OutputFileName(Folder, SourcePath, Number)))
    ++Number;
  return Number;
}
