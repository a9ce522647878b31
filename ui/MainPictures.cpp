/*
 * Paints the main window's icons and the decorative wave strip with QPainter at run time. Each
 * icon function hands a painting routine to Draw, which supplies a transparent square canvas;
 * shared shapes such as the folder back and the blue disc go down first and the details on top.
 * Button glyphs and the track-splitting icon also pass through WithDisabledLook, which derives the
 * grey state from the finished normal picture, so a changed drawing changes both states. WaveStrip
 * fills an opaque pixmap of its own without these helpers. Pixmaps need a running QGuiApplication,
 * so it must exist before these functions are called.
 */
#include "MainPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {
constexpr int IconSize = 16;
constexpr int ScissorsSize = 24;

const QColor FolderFront(255, 214, 74);
const QColor FolderBack(222, 170, 30);
const QColor FolderEdge(140, 96, 0);
const QColor DiscLight(90, 150, 240);
const QColor DiscDark(20, 70, 190);
const QColor ArrowGreen(20, 160, 40);
const QColor GlyphDisabled(160, 160, 160);
const QColor GlyphDisabledShade(255, 255, 255);

using Painting = std::function<void(QPainter&)>;

QPixmap Draw(int Size, const Painting& Paint)
{
  QPixmap Picture(Size, Size);
  // A new QPixmap holds undefined pixels, so this must come before any painting. It also leaves
  // the transparency around the shape that Silhouette works from.
  Picture.fill(Qt::transparent);
  QPainter Painter(&Picture);
  Painter.setRenderHint(QPainter::Antialiasing);
  Paint(Painter);
  return Picture;
}

// The glyph's shape filled with one colour, its edges' transparency kept.
QPixmap Silhouette(const QPixmap& Glyph, const QColor& Colour)
{
  // The copy shares its pixels with Glyph until the painter opens on it and detaches it, so Glyph
  // stays unchanged.
  QPixmap Shape = Glyph;
  QPainter Painter(&Shape);
  // SourceIn scales the fill by the alpha already in the pixmap: a half-covered edge pixel becomes
  // half-covered Colour, and an empty one stays empty.
  Painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  Painter.fillRect(Shape.rect(), Colour);
  return Shape;
}

// The disabled look of a glyph: its shape in flat grey over a white shade one
// pixel down and right, as buttons have always shown unavailable glyphs.
QPixmap DisabledLook(const QPixmap& Normal)
{
  QPixmap Result(Normal.size());
  Result.fill(Qt::transparent);
  QPainter Painter(&Result);
  // The shade goes first so that the grey shape covers it and white shows only along the lower
  // right edges.
  Painter.drawPixmap(1, 1, Silhouette(Normal, GlyphDisabledShade));
  Painter.drawPixmap(0, 0, Silhouette(Normal, GlyphDisabled));
  return Result;
}

QIcon WithDisabledLook(const QPixmap& Normal)
{
  QIcon Icon(Normal);
  Icon.addPixmap(DisabledLook(Normal), QIcon::Disabled);
  return Icon;
}

void PaintFolderBack(QPainter& P)
{
  P.setPen(QPen(FolderEdge, 1));
  P.setBrush(FolderBack);
  QPainterPath Back;
  Back.moveTo(1.5, 13.5);
  Back.lineTo(1.5, 3.5);
  Back.lineTo(6.5, 3.5);
  Back.lineTo(7.5, 4.5);
  Back.lineTo(12.5, 4.5);
  Back.lineTo(12.5, 13.5);
  Back.closeSubpath();
  P.drawPath(Back);
}

void PaintBlueDisc(QPainter& P)
{
  // The gradient's centre lies up and left of the disc's centre at (8, 8), which makes the disc
  // look lit from there.
  QRadialGradient Shade(QPointF(6, 5), 9);
  Shade.setColorAt(0, DiscLight);
  Shade.setColorAt(1, DiscDark);
  P.setPen(QPen(DiscDark.darker(130), 1));
  P.setBrush(Shade);
  P.drawEllipse(QRectF(0.5, 0.5, 15, 15));
}
}  // namespace

QIcon OpenFolderIcon()
{
  return QIcon(Draw(IconSize, [](QPainter& P) {
    PaintFolderBack(P);
    P.setBrush(FolderFront);
    const QPointF Flap[] = {{4.5, 7.5}, {15.5, 7.5}, {12.5, 13.5}, {1.5, 13.5}};
    P.drawPolygon(Flap, 4);
  }));
}

QIcon HelpTopicIcon()
{
  return QIcon(Draw(IconSize, [](QPainter& P) {
    PaintBlueDisc(P);
    QPainterPath Mark;
    Mark.moveTo(5.2, 6.2);
    Mark.cubicTo(5.2, 3.0, 10.8, 3.0, 10.8, 6.0);
    Mark.cubicTo(10.8, 8.0, 8.0, 8.0, 8.0, 10.0);
    // Without this, drawPath would fill the open curve, as if closed, with the gradient that
    // PaintBlueDisc left as the brush.
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    P.drawPath(Mark);
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::white);
    P.drawEllipse(QPointF(8.0, 12.6), 1.2, 1.2);
  }));
}

QIcon AboutIcon()
{
  return QIcon(Draw(IconSize, [](QPainter& P) {
    PaintBlueDisc(P);
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::white);
    P.drawEllipse(QPointF(8.0, 4.4), 1.3, 1.3);
    P.drawRoundedRect(QRectF(6.9, 6.6, 2.2, 6.4), 0.6, 0.6);
  }));
}

QIcon SplitIntoTracksIcon()
{
  return WithDisabledLook(Draw(IconSize, [](QPainter& P) {
    // Three pieces of a wave on bands of their own, with a gap at each cut.
    const QColor Bands[] = {QColor(70, 120, 230), QColor(40, 170, 100), QColor(230, 150, 40)};
    // Each band is 4 wide, so the gaps, 4.5 to 6.0 and 10.0 to 11.5, are equal.
    const double Lefts[] = {0.5, 6.0, 11.5};
    for (int I = 0; I < 3; ++I) {
      P.setPen(Qt::NoPen);
      P.setBrush(Bands[I]);
      P.drawRoundedRect(QRectF(Lefts[I], 2.5, 4.0, 11.0), 1.0, 1.0);
      P.setPen(QPen(Qt::white, 1.0));
      const double Heights[] = {2.0, 3.5, 2.5};
      for (int X = 0; X < 3; ++X) {
        const double Half = Heights[(X + I) % 3];
        P.drawLine(QPointF(Lefts[I] + 0.8 + X * 1.2, 8.0 - Half), QPointF(Lefts[I] + 0.8 + X * 1.2, 8.0 + Half));
      }
    }
  }));
}

QIcon ScissorsGlyph()
{
  return WithDisabledLook(Draw(ScissorsSize, [](QPainter& P) {
    // Two blades crossing at the pivot, then the two finger rings.
    P.setPen(QPen(QColor(90, 90, 100), 2.2, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(8.5, 16.0), QPointF(16.5, 2.0));
    P.drawLine(QPointF(15.5, 16.0), QPointF(7.5, 2.0));
    P.setPen(QPen(QColor(200, 200, 210), 0.8));
    P.drawLine(QPointF(9.0, 15.0), QPointF(16.0, 2.8));
    P.setPen(QPen(QColor(190, 20, 20), 2.0));
    P.setBrush(Qt::NoBrush);
    P.drawEllipse(QPointF(6.5, 18.5), 3.5, 3.5);
    P.drawEllipse(QPointF(17.5, 18.5), 3.5, 3.5);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(60, 60, 70));
    P.drawEllipse(QPointF(12.0, 9.0), 1.2, 1.2);
  }));
}

QIcon PlayGlyph()
{
  return WithDisabledLook(Draw(IconSize, [](QPainter& P) {
    P.setPen(QPen(ArrowGreen.darker(150), 1));
    P.setBrush(ArrowGreen);
    const QPointF Triangle[] = {{4.5, 2.5}, {13.5, 8.0}, {4.5, 13.5}};
    P.drawPolygon(Triangle, 3);
  }));
}

QIcon PauseGlyph()
{
  return WithDisabledLook(Draw(IconSize, [](QPainter& P) {
    P.setPen(QPen(DiscDark.darker(130), 1));
    P.setBrush(DiscDark);
    // With the pen's half pixel on each side the bars cover 3 to 7 and 9 to 13, centred on the
    // icon's middle at 8.
    P.drawRect(QRectF(3.5, 2.5, 3, 11));
    P.drawRect(QRectF(9.5, 2.5, 3, 11));
  }));
}

QIcon FolderArrowGlyph()
{
  return WithDisabledLook(Draw(IconSize, [](QPainter& P) {
    PaintFolderBack(P);
    P.setBrush(FolderFront);
    P.drawRect(QRectF(1.5, 6.5, 11, 7));
    // The arrow points up and out of the folder: "choose another one".
    P.setPen(QPen(ArrowGreen.darker(140), 1));
    P.setBrush(ArrowGreen);
    const QPointF Arrow[] = {{9.5, 11.5}, {12.0, 6.5}, {10.0, 6.5}, {13.5, 1.0},
                             {15.5, 6.5}, {13.8, 6.5}, {11.8, 11.5}};
    P.drawPolygon(Arrow, 7);
  }));
}

QPixmap WaveStrip(const QColor& Wave)
{
  QPixmap Strip(WaveStripWidth, WaveStripHeight);
  Strip.fill(Qt::black);
  QPainter P(&Strip);
  const int Middle = WaveStripHeight / 2;
  // A fixed pseudo-random sequence gives the drawing its ragged look; the
  // same seed draws the same strip on every run.
  uint32_t Seed = 20240611u;
  // Unsigned overflow wraps, which the generator relies on. Dropping the low 8 bits leaves 24, so
  // the result lies from 0 up to but not including 1. Each drawn column takes one value, so an
  // extra call would change the whole drawing.
  auto NextNoise = [&Seed] {
    Seed = Seed * 1664525u + 1013904223u;
    return static_cast<double>(Seed >> 8) / static_cast<double>(1u << 24);
  };
  const QColor Core = Wave.lighter(140);
  for (int X = 0; X < WaveStripWidth; X += 2) {
    const double Envelope = std::fabs(std::sin(X * 0.021 + 0.4) * std::sin(X * 0.0067 + 1.3));
    // The amplitude stays between 2 and 24, less than the 28 pixels from the middle to the edge,
    // so no line is cut off. Raising the 22 beyond 26 could break that.
    const double Amplitude = 2.0 + 22.0 * Envelope * (0.45 + 0.55 * NextNoise());
    const int Half = static_cast<int>(Amplitude);
    P.setPen(Wave);
    P.drawLine(X, Middle - Half, X, Middle + Half);
    P.setPen(Core);
    P.drawLine(X, Middle - Half / 3, X, Middle + Half / 3);
  }
  P.setPen(Wave.darker(200));
  P.drawLine(0, Middle, WaveStripWidth - 1, Middle);
  return Strip;
}
