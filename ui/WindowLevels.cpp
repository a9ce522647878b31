#include "WindowLevels.h"

#include <QStandardPaths>
#include <QString>

int64_t WindowLevelBin(int32_t SampleRate)
{
  // A file whose rate the analysis could not tell gets the usual one's bins.
  constexpr int32_t UsualSampleRate = 44100;
  return (SampleRate > 0 ? SampleRate : UsualSampleRate) / WindowLevelBinsPerSecond;
}

TLevelCache WindowLevelCache()
{
  const QString Folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/levels");
  return TLevelCache(Folder.toStdString());
}
