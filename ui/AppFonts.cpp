#include "AppFonts.h"

#include <QFontDatabase>
#include <QString>

namespace {

constexpr const char* LayoutFontFamily = "Tahoma";

// Metric-compatible Tahoma faces shipped by free font packages, regular and bold.
constexpr const char* LayoutFontFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

void AddLayoutFontFiles()
{
    if (QFontDatabase::hasFamily(QString::fromLatin1(LayoutFontFamily)))
        return;
    for (const char* file : LayoutFontFiles)
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

} // namespace

void LoadApplicationFonts()
{
    static const bool loaded = (AddLayoutFontFiles(), true);
    (void)loaded;
}
