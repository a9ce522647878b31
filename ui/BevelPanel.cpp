#include "BevelPanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {

constexpr int BevelWidth = 1;

}  // namespace

TBevelPanel::TBevelPanel(QWidget* parent) : QWidget(parent) {}

// A lowered outer ring around a raised inner ring: the box looks engraved
// into the window rather than lifted off it.
void TBevelPanel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const QRect outer = rect();
  const QRect inner = outer.adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth);
  qDrawShadePanel(&painter, outer, palette(), /*sunken=*/true, BevelWidth);
  qDrawShadePanel(&painter, inner, palette(), /*sunken=*/false, BevelWidth);
}
