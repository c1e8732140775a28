// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/skingen/EmblemArt.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "tools/skingen/Palette.h"
#include "tools/skingen/PixelFont.h"
#include "tools/skingen/PixelPen.h"
#include "tools/skingen/SkinColors.h"

using namespace SkinColors;

namespace {

// A round badge with a gradient and a dark rim, the background of the three state icons.
void badge(QPainter& p, double s, QColor light, QColor dark) {
  const QPointF c(s / 2, s / 2);
  // The half-pixel inset keeps the antialiased edge inside the image.
  const double r = s / 2 - 0.5;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 20, 24));
  p.drawEllipse(c, r, r);
  QLinearGradient g(QPointF(0, 0), QPointF(0, s));
  g.setColorAt(0, light);
  g.setColorAt(1, dark);
  p.setBrush(g);
  // The dark disc stays visible as a rim of at least one pixel: 1 at size 16, 2.4 at size 48.
  const double inner = r - std::max(1.0, s / 20);
  p.drawEllipse(c, inner, inner);
  // A gloss on the upper half.
  QLinearGradient gloss(QPointF(0, s * 0.1), QPointF(0, s * 0.55));
  gloss.setColorAt(0, QColor(255, 255, 255, 90));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(gloss);
  // The ellipse reaches a little below the point where the gradient turns transparent, so its
  // lower edge does not show.
  p.drawEllipse(QPointF(s / 2, s * 0.36), inner * 0.78, inner * 0.55);
}

// Snaps a length to whole pixels so that bars and squares stay sharp at 16 and 22 pixels.
double px(double v) {
  return std::round(v);
}

void playSymbol(QPainter& p, double s) {
  const double h = px(s * 0.46), w = h * 0.9;
  // Places the left edge 0.36 of the width before the centre, close to the triangle's centroid at
  // one third, rather than centring its bounding box. At size 16, h is 7, w is 6.3 and x is 6.
  const double x = px(s * 0.5 - w * 0.36), y = px((s - h) / 2);
  QPainterPath path;
  path.moveTo(x, y);
  path.lineTo(x + w, y + h / 2);
  path.lineTo(x, y + h);
  path.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(path);
}

void pauseSymbol(QPainter& p, double s) {
  // The minimum of two pixels keeps bars and gap distinct at small sizes. At size 16 both are 2
  // and x is 5, so the bars cover 5 to 7 and 9 to 11.
  const double h = px(s * 0.44), bar = std::max(2.0, px(s * 0.14)),
               gap = std::max(2.0, px(s * 0.1));
  const double x = px((s - 2 * bar - gap) / 2), y = px((s - h) / 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x, y, bar, h));
  p.drawRect(QRectF(x + bar + gap, y, bar, h));
}

void stopSymbol(QPainter& p, double s) {
  const double a = px(s * 0.38);
  const double x = px((s - a) / 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x, x, a, a));
}

// The program's emblem: a graphite disc with an amber data band and a dark hub.
void disc(QPainter& p, QPointF c, double r, bool detailed) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(G(2)));
  p.drawEllipse(c, r, r);
  QConicalGradient sheen(c, 120);
  // The first and last stops share a colour, so no seam shows where the sweep closes; the band
  // below does the same.
  sheen.setColorAt(0.0, QColor(G(40)));
  sheen.setColorAt(0.25, QColor(G(22)));
  sheen.setColorAt(0.5, QColor(G(44)));
  sheen.setColorAt(0.75, QColor(G(20)));
  sheen.setColorAt(1.0, QColor(G(40)));
  p.setBrush(sheen);
  const double body = r - std::max(1.0, r / 12);
  p.drawEllipse(c, body, body);
  QConicalGradient band(c, 30);
  band.setColorAt(0.0, QColor(A(50)));
  band.setColorAt(0.3, QColor(A(30)));
  band.setColorAt(0.55, QColor(A(56)));
  band.setColorAt(0.8, QColor(A(28)));
  band.setColorAt(1.0, QColor(A(50)));
  p.setBrush(band);
  // Drawn as a full disc; the hub painted later covers its middle, leaving a ring from 0.36 to
  // 0.72 of the radius.
  p.drawEllipse(c, r * 0.72, r * 0.72);
  if (detailed) {
    p.setBrush(Qt::NoBrush);
    for (double f : {0.62, 0.52}) {
      p.setPen(QPen(QColor(0, 0, 0, 40), r / 28));
      p.drawEllipse(c, r * f, r * f);
    }
    // Without this reset the hub circles below would get the groove outline.
    p.setPen(Qt::NoPen);
  }
  p.setBrush(QColor(G(28)));
  p.drawEllipse(c, r * 0.36, r * 0.36);
  p.setBrush(QColor(G(8)));
  p.drawEllipse(c, r * 0.28, r * 0.28);
  p.setBrush(QColor(G(1)));
  p.drawEllipse(c, r * 0.13, r * 0.13);
}

// The wordmark: geometric strokes on a grid where the x-height is 1 and the baseline is 0.
QPainterPath wordmark() {
  QPainterPath path;
  // The left edge of the current letter; each letter moves it on by its own width plus a gap. Y
  // grows downwards, so heights above the baseline are negative.
  double x = 0;
  const double cap = 1.42, gap = 0.3;
  // V
  path.moveTo(x, -cap);
  path.lineTo(x + 0.52, 0);
  path.lineTo(x + 1.04, -cap);
  x += 1.04 + gap * 0.7;
  // e
  path.moveTo(x, -0.5);
  path.lineTo(x + 0.92, -0.5);
  // Starts at the right end of the crossbar and runs counterclockwise over the top, leaving 55
  // degrees open at the lower right.
  path.arcTo(QRectF(x, -1, 0.92, 1), 0, 305);
  x += 0.92 + gap;
  // l
  path.moveTo(x, -cap);
  path.lineTo(x, 0);
  x += gap * 1.2;
  // m
  path.moveTo(x, 0);
  path.lineTo(x, -1);
  path.moveTo(x, 0);
  path.lineTo(x, -0.62);
  // The box's middle is at -0.62, where the stem stroke has just ended, so the arch joins it
  // without a stray line. The negative sweep goes clockwise over the top.
  path.arcTo(QRectF(x, -1, 0.52, 0.76), 180, -180);
  path.lineTo(x + 0.52, 0);
  path.moveTo(x + 0.52, -0.62);
  path.arcTo(QRectF(x + 0.52, -1, 0.52, 0.76), 180, -180);
  path.lineTo(x + 1.04, 0);
  x += 1.04 + gap;
  // o
  path.addEllipse(QRectF(x, -1, 0.98, 1));
  x += 0.98 + gap;
  // r
  path.moveTo(x, 0);
  path.lineTo(x, -1);
  path.moveTo(x, -0.55);
  // Begins on the stem at -0.55, the middle of its box, and stops 10 degrees short of the top.
  path.arcTo(QRectF(x, -1, 0.9, 0.9), 180, -80);
  x += 0.5 + gap * 0.8;
  // a
  path.addEllipse(QRectF(x, -1, 0.92, 1));
  path.moveTo(x + 0.92, -1);
  path.lineTo(x + 0.92, 0);
  return path;
}

}  // namespace

const QStringList& EmblemArt::IconNames() {
  static const QStringList names = {"MAINICON", "PLAYICON", "PAUSICON", "STOPICON"};
  return names;
}

QImage EmblemArt::Icon(const QString& name, int size) {
  // An unknown name or a size below 1 yields a null image. This check also lets the last branch
  // below stand for STOPICON alone.
  if (!IconNames().contains(name) || size <= 0) return QImage();
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  if (name == "MAINICON") {
    // Grooves are left out below 32 pixels, where their lines would be under 0.6 pixels wide.
    disc(p, QPointF(s / 2, s / 2), s / 2 - 0.25, size >= 32);
  } else if (name == "PLAYICON") {
    badge(p, s, QColor(96, 214, 110), QColor(22, 122, 48));
    p.setPen(Qt::NoPen);
    playSymbol(p, s);
  } else if (name == "PAUSICON") {
    badge(p, s, QColor(255, 216, 72), QColor(214, 142, 0));
    p.setPen(Qt::NoPen);
    pauseSymbol(p, s);
  } else {
    badge(p, s, QColor(232, 64, 70), QColor(132, 8, 22));
    p.setPen(Qt::NoPen);
    stopSymbol(p, s);
  }
  // Painting must end before the image is converted from premultiplied to plain alpha.
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage EmblemArt::AboutLogo() {
  QImage image(197, 106, QImage::Format_RGB32);
  {
    // The inner block ends this painter before PixelPen and the palette pass touch the pixels.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(QPointF(0, 0), QPointF(0, 106));
    bg.setColorAt(0, QColor(G(12)));
    bg.setColorAt(1, QColor(G(3)));
    p.fillRect(image.rect(), bg);
    disc(p, QPointF(38, 42), 28, true);

    // The wordmark, scaled into its box, with a drop shadow.
    QPainterPath mark = wordmark();
    const QRectF box(77, 22, 110, 34);
    const QRectF b = mark.boundingRect();
    // The smaller ratio keeps the proportions and fits both ways. The mark is about 7.11 by 1.42
    // units, so width decides: 110 / 7.11 is about 15.5.
    const double scale = std::min(box.width() / b.width(), box.height() / b.height());
    QTransform t;
    // The calls apply to points in reverse: the mark's bottom left moves to the origin, is scaled,
    // then lands on the box's bottom left.
    t.translate(box.left(), box.bottom());
    t.scale(scale, scale);
    t.translate(-b.left(), -b.bottom());
    mark = t.map(mark);
    const double stroke = 0.2 * scale;
    // The letters are stroked outlines; a brush would fill the bowls of the e, o and a.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(G(1)), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(mark.translated(1.2, 1.6));
    QLinearGradient ink(QPointF(0, box.top()), QPointF(0, box.bottom()));
    ink.setColorAt(0, QColor(A(58)));
    ink.setColorAt(1, QColor(A(40)));
    p.setPen(QPen(QBrush(ink), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(mark);

    QLinearGradient rule(QPointF(8, 0), QPointF(189, 0));
    rule.setColorAt(0, QColor(A(4)));
    rule.setColorAt(0.5, QColor(A(40)));
    rule.setColorAt(1, QColor(A(4)));
    p.setPen(Qt::NoPen);
    p.setBrush(rule);
    p.drawRect(QRectF(8, 79, 181, 1));
  }
  PixelPen pen(image);
  const char* tagline = "COMPACT DISC PLAYER";
  // The spacing arguments must match those of the draw call, or the tagline would not end at x
  // 187, the wordmark box's right edge.
  const int tw = PixelFont::TinyWidth(tagline, 2, 4);
  PixelFont::DrawTiny(pen, 187 - tw, 64, tagline, G(30), 2, 4);
  const char* maker = "MALTREVI TECHNOLOGIES";
  const int mw = PixelFont::CapsWidth(maker, 2, 5);
  const int mx = (197 - mw) / 2;
  // The dark copy, one pixel right and down, must come first to lie under the text as a shadow.
  PixelFont::DrawCaps(pen, mx + 1, 88, maker, G(1), 2, 5);
  PixelFont::DrawCaps(pen, mx, 87, maker, G(46), 2, 5);
  pen.Frame(0, 0, 197, 106, G(1));
  // Replaces blended and antialiased colours with palette entries. It has to stay last, since
  // later drawing could bring in colours outside the palette.
  const Palette& palette = Palette::Shared();
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = palette.At(palette.Nearest(row[x]));
  }
  return image;
}
