#include "FileSizeText.h"

#include <QLocale>

namespace {
constexpr double BytesPerMegabyte = 1048576.0;
}

QString FileSizeText(int64_t Bytes)
{
  // Only the decimal separator follows the locale: no digit grouping, no
  // native digits, as users of the program have always seen it.
  QString Text = QString::asprintf("%4.2f", static_cast<double>(Bytes) / BytesPerMegabyte);
  Text.replace(u'.', QLocale().decimalPoint());
  return Text + u'M';
}
