#include "AppFonts.h"

#include <QFontDatabase>
#include <QString>

namespace {

constexpr const char* LayoutFontFamily = "Tahoma";

// Metric-compatible Tahoma shipped by a free font package. Only the regular
// face is loaded: the package's bold face is drawn no heavier than the
// regular one, whereas Qt emboldens the regular face visibly when bold is
// asked for and no bold face is known.
constexpr const char* LayoutFontFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
};

void AddLayoutFontFiles()
{
  if (QFontDatabase::hasFamily(QString::fromLatin1(LayoutFontFamily)))
    return;
  for (const char* file : LayoutFontFiles)
    QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

}  // namespace

void LoadApplicationFonts()
{
  static const bool loaded = (AddLayoutFontFiles(), true);
  (void)loaded;
}
