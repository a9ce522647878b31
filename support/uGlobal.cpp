#include "uGlobal.h"

#include "ssSysUtils.h"

#include <QDir>

QString DefaultOutputDir;

QString DefaultOutputDirBelow(const QString& DataDir)
{
  // The separator is added even when the data folder could not be made, so
  // the company folder is still placed inside it rather than beside it under
  // a name glued to the data folder's. No data folder at all leaves a path
  // relative to the current folder.
  const QString Separator = QDir::separator();
  return IncludeTrailingSeparator(DataDir) + AppCompany + Separator + AppTitle + Separator;
}

void InitGlobals()
{
  DefaultOutputDir = DefaultOutputDirBelow(GetSpecialFolderPath(QStandardPaths::GenericDataLocation));
  EnsureDirectory(DefaultOutputDir);  // a failure shows when a segment is written there
}
