/*
 * Holds the temporary folder from which every path here is built; Root dereferences it, so Enter
 * comes first.
 */
#include "TestHome.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> Home;
}

namespace TestHome {

void Enter()
{
  Home = std::make_unique<QTemporaryDir>();
  qputenv("HOME", QFile::encodeName(Root() + "/home"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigDir()));
  qputenv("XDG_DATA_HOME", QFile::encodeName(DataDir()));
  // Only home is created; the config and data folders start out missing.
  QDir().mkpath(Root() + "/home");
}

QString Root()
{
  return Home->path();
}
QString ConfigDir()
{
  return Root() + "/config";
}
QString DataDir()
{
  return Root() + "/data";
}

}  // namespace TestHome
