// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/skingen/SkinArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/skingen/Palette.h"
#include "tools/skingen/PixelFont.h"
#include "tools/skingen/PixelPen.h"
#include "tools/skingen/SkinColors.h"

using namespace SkinColors;

namespace {

using Rows = PixelFont::Rows;

QImage blank(int w, int h, QRgb fill) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// Snaps every pixel to its palette entry, so what is previewed is what the BMP holds.
void snap(QImage& image) {
  const Palette& palette = Palette::Shared();
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = palette.At(palette.Nearest(row[x]));
  }
}

void drawRows(PixelPen& pen, int x, int y, const Rows& rows, QRgb ink) {
  std::vector<const char*> lines;
  for (const std::string& r : rows) lines.push_back(r.c_str());
  pen.Map(x, y, lines, {{'#', ink}});
}

int rowsWidth(const Rows& rows) {
  size_t w = 0;
  for (const std::string& r : rows) w = std::max(w, r.size());
  return static_cast<int>(w);
}

// Symbol shapes for the keycaps, built so that they stay symmetric.
Rows triangleRight(int h) {
  Rows rows;
  const int w = (h + 1) / 2;
  for (int i = 0; i < h; ++i) {
    const int n = std::min(i, h - 1 - i) + 1;
    rows.push_back(std::string(static_cast<size_t>(n), '#') +
                   std::string(static_cast<size_t>(w - n), '.'));
  }
  return rows;
}

Rows mirror(const Rows& rows) {
  Rows out;
  for (const std::string& r : rows) out.emplace_back(r.rbegin(), r.rend());
  return out;
}

Rows box(int w, int h) {
  return Rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '#'));
}

// Side by side, vertically centred, with a gap of background between.
Rows beside(const Rows& a, int gap, const Rows& b) {
  const int h = static_cast<int>(std::max(a.size(), b.size()));
  const int wa = rowsWidth(a), wb = rowsWidth(b);
  Rows out(static_cast<size_t>(h), std::string(static_cast<size_t>(wa + gap + wb), '.'));
  auto place = [&out, h](const Rows& part, int x) {
    const int top = (h - static_cast<int>(part.size())) / 2;
    for (size_t i = 0; i < part.size(); ++i)
      for (size_t j = 0; j < part[i].size(); ++j)
        if (part[i][j] == '#') out[static_cast<size_t>(top) + i][static_cast<size_t>(x) + j] = '#';
  };
  place(a, 0);
  place(b, wa + gap);
  return out;
}

Rows stacked(const Rows& a, int gap, const Rows& b) {
  Rows out = a;
  const int w = std::max(rowsWidth(a), rowsWidth(b));
  for (int i = 0; i < gap; ++i) out.push_back(std::string(static_cast<size_t>(w), '.'));
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

Rows triangleUp(int w) {
  Rows rows;
  for (int n = 1; n <= w; n += 2) {
    const size_t pad = static_cast<size_t>((w - n) / 2);
    rows.push_back(std::string(pad, '.') + std::string(static_cast<size_t>(n), '#') +
                   std::string(pad, '.'));
  }
  return rows;
}

// A bevelled keycap filling the rectangle; its corner pixels take the colour of what lies
// around it, which rounds it off.
void keycap(PixelPen& p, int l, int t, int r, int b, bool pressed, QRgb around) {
  p.Frame(l, t, r, b, G(3));
  if (!pressed) {
    p.VRamp(l + 1, t + 1, r - 1, b - 1, Palette::Grey, 29, 19);
    p.HLine(l + 1, r - 1, t + 1, G(41));
    p.VLine(l + 1, t + 1, b - 1, G(34));
    p.HLine(l + 2, r - 1, b - 2, G(12));
    p.VLine(r - 2, t + 2, b - 1, G(14));
  } else {
    p.VRamp(l + 1, t + 1, r - 1, b - 1, Palette::Grey, 10, 15);
    p.HLine(l + 1, r - 1, t + 1, G(5));
    p.VLine(l + 1, t + 1, b - 1, G(6));
    p.HLine(l + 2, r - 1, b - 2, G(18));
    p.VLine(r - 2, t + 2, b - 1, G(17));
  }
  p.Dot(l, t, around);
  p.Dot(r - 1, t, around);
  p.Dot(l, b - 1, around);
  p.Dot(r - 1, b - 1, around);
}

// The keycap's symbol, centred; raised caps print it light with a drop shadow, pressed
// caps light it amber and push it one pixel down and right.
void keySymbol(PixelPen& p, int l, int t, int r, int b, const Rows& symbol, bool pressed,
               QRgb lit = SymbolLit()) {
  const int x = l + (r - l - rowsWidth(symbol)) / 2 + (pressed ? 1 : 0);
  const int y = t + (b - t - static_cast<int>(symbol.size())) / 2 + (pressed ? 1 : 0);
  if (!pressed) {
    drawRows(p, x + 1, y + 1, symbol, SymbolShadow());
    drawRows(p, x, y, symbol, Symbol());
  } else {
    drawRows(p, x, y, symbol, lit);
  }
}

// The title bar strip, 275 x 14, with its top-left corner at (ox, oy).
void titleStrip(PixelPen& p, int ox, int oy, bool active) {
  const int w = 275;
  p.VRamp(ox, oy, ox + w, oy + 14, Palette::Grey, active ? 23 : 19, active ? 15 : 13);
  p.HLine(ox, ox + w, oy, Outline());
  p.HLine(ox + 1, ox + w - 1, oy + 1, active ? G(33) : G(26));
  p.HLine(ox, ox + w, oy + 13, G(5));
  p.VLine(ox, oy, oy + 14, Outline());
  p.VLine(ox + w - 1, oy, oy + 14, Outline());
  p.VLine(ox + 1, oy + 1, oy + 13, active ? G(28) : G(23));

  // The emblem: a small disc, lit amber while the window is active.
  const QRgb rim = active ? A(40) : G(28), face = active ? A(50) : G(34);
  const QRgb hole = active ? A(14) : G(10);
  p.Map(ox + 5, oy + 3,
        {"..###..", ".#+++#.", "#++#++#", "#+#o#+#", "#++#++#", ".#+++#.", "..###.."},
        {{'#', rim}, {'+', face}, {'o', hole}});

  const char* name = "VELMORA";
  const int textW = PixelFont::CapsWidth(name, 2);
  const int tx = ox + (w - textW) / 2;
  PixelFont::DrawCaps(p, tx + 1, oy + 4, name, active ? G(5) : G(9), 2);
  PixelFont::DrawCaps(p, tx, oy + 3, name, active ? A(47) : G(36), 2);

  // Grooved ridges either side of the name, stopping short of the buttons.
  auto ridges = [&](int x0, int x1) {
    for (int y : {3, 6, 9}) {
      p.HLine(x0, x1, oy + y, active ? G(7) : G(9));
      p.HLine(x0 + 1, x1 + 1, oy + y + 1, active ? G(31) : G(24));
    }
  };
  ridges(ox + 15, tx - 6);
  ridges(tx + textW + 6, ox + 239);

  // The well the three buttons sit in.
  p.Fill(ox + 243, oy + 3, ox + 274, oy + 13, G(5));
}

// A 9 x 9 title-bar button with a 5 x 5 symbol.
void smallButton(PixelPen& p, int l, int t, bool pressed, const Rows& symbol, QRgb lit) {
  keycap(p, l, t, l + 9, t + 9, pressed, G(5));
  // The two-pixel bevel of the big keys is too heavy here: redo the face.
  if (!pressed) {
    p.VRamp(l + 2, t + 2, l + 7, t + 7, Palette::Grey, 28, 21);
    drawRows(p, l + 2, t + 2, symbol, G(52));
  } else {
    p.VRamp(l + 2, t + 2, l + 7, t + 7, Palette::Grey, 11, 14);
    drawRows(p, l + 2, t + 2, symbol, lit);
  }
}

// An LED and a label on the display glass, for the stereo and mono lamps.
void lamp(PixelPen& p, int l, int t, int w, const char* label, bool lit) {
  p.Fill(l, t, l + w, t + 12, Lcd());
  const int textW = PixelFont::TinyWidth(label);
  const int x = l + (w - (3 + 2 + textW)) / 2;
  if (lit) {
    p.Map(x, t + 4, {".#.", "#o#", ".#."}, {{'#', A(44)}, {'o', A(60)}});
    p.Dot(x, t + 4, A(16));
    p.Dot(x + 2, t + 4, A(16));
    p.Dot(x, t + 6, A(16));
    p.Dot(x + 2, t + 6, A(16));
  } else {
    p.Map(x, t + 4, {".#.", "#o#", ".#."}, {{'#', A(9)}, {'o', A(12)}});
  }
  PixelFont::DrawTiny(p, x + 5, t + 3, label, lit ? LcdInk() : LcdDim());
}

const Rows kShuffleIcon = {".........#.", "###...#####", "...#.#...#.", "....#......",
                           "...#.#...#.", "###...#####", ".........#."};
const Rows kRepeatIcon = {".....#.....", ".######.##.", "#....#....#", "#.........#",
                          "#....#....#", ".##.######.", ".....#....."};
const Rows kListIcon = {"##.######", ".........", "##.######", ".........", "##.######"};

// A shuffle or repeat toggle: keycap, LED and icon; `on` lights both.
void toggle(PixelPen& p, int l, int t, const Rows& icon, bool on, bool pressed) {
  const int r = l + 22, b = t + 15;
  keycap(p, l, t, r, b, pressed, Tray());
  const int d = pressed ? 1 : 0;
  const int lx = l + 3 + d, ly = t + 6 + d;
  if (on) {
    p.Map(lx, ly - 1, {"#o#", "ooo", "#o#"}, {{'#', A(36)}, {'o', A(56)}});
  } else {
    p.Map(lx, ly - 1, {"###", "#o#", "###"}, {{'#', G(6)}, {'o', G(10)}});
  }
  const int ix = l + 8 + d, iy = t + 4 + d;
  if (!pressed) drawRows(p, ix + 1, iy + 1, icon, SymbolShadow());
  drawRows(p, ix, iy, icon, on ? A(46) : (pressed ? G(42) : Symbol()));
}

void engraved(PixelPen& p, int x, int y, const char* text, bool caps, int spacing) {
  if (caps) {
    PixelFont::DrawCaps(p, x, y + 1, text, EngraveLight(), spacing);
    PixelFont::DrawCaps(p, x, y, text, Engrave(), spacing);
  } else {
    PixelFont::DrawTiny(p, x, y + 1, text, EngraveLight(), spacing);
    PixelFont::DrawTiny(p, x, y, text, Engrave(), spacing);
  }
}

// The volume knob face, centred on the corner point (cx, cy) between four pixels. The
// program paints its dot on the dark outer ring, so the ring stays dark.
void knob(QImage& image, double cx, double cy) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  auto disc = [&](double r, const QBrush& brush) {
    painter.setBrush(brush);
    painter.drawEllipse(QPointF(cx, cy), r, r);
  };
  auto linear = [&](double r, int lightLevel, int darkLevel) {
    QLinearGradient g(QPointF(cx - r, cy - r), QPointF(cx + r, cy + r));
    g.setColorAt(0, QColor(G(lightLevel)));
    g.setColorAt(1, QColor(G(darkLevel)));
    return QBrush(g);
  };
  // Only a hairline of rim lies beyond the dot's reach (18.8 pixels out), so the rim's
  // highlight never meets the dot.
  disc(20.6, QBrush(QColor(G(2))));
  disc(20.0, linear(20.0, 34, 6));
  disc(19.3, linear(19.3, 10, 4));
  disc(11.6, QBrush(QColor(G(4))));
  disc(10.8, linear(10.8, 31, 12));
  // Fine machined rings on the cap.
  painter.setBrush(Qt::NoBrush);
  for (double r : {3.0, 5.5, 8.0}) {
    painter.setPen(QPen(QColor(255, 255, 255, 18), 0.8));
    painter.drawEllipse(QPointF(cx, cy), r, r);
  }
  // A soft highlight on the upper left of the cap.
  QRadialGradient shine(QPointF(cx - 4, cy - 5), 7);
  shine.setColorAt(0, QColor(255, 255, 255, 70));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shine);
  painter.drawEllipse(QPointF(cx, cy), 10.5, 10.5);
}

}  // namespace

QImage SkinArt::Cbuttons() {
  QImage image = blank(136, 36, Tray());
  PixelPen p(image);
  const Rows prev =
      beside(box(2, 9), 1, beside(mirror(triangleRight(9)), 0, mirror(triangleRight(9))));
  const Rows play = triangleRight(11);
  const Rows pause = beside(box(3, 9), 2, box(3, 9));
  const Rows stop = box(8, 8);
  const Rows next = mirror(prev);
  const Rows eject = stacked(triangleUp(9), 1, box(9, 2));
  const Rows* symbols[] = {&prev, &play, &pause, &stop, &next};
  for (int i = 0; i < 5; ++i) {
    const int l = 23 * i;
    for (bool pressed : {false, true}) {
      const int t = pressed ? 18 : 0;
      keycap(p, l, t, l + 22, t + 18, pressed, Tray());
      keySymbol(p, l, t, l + 22, t + 18, *symbols[i], pressed);
    }
  }
  for (bool pressed : {false, true}) {
    const int t = pressed ? 16 : 0;
    keycap(p, 114, t, 136, t + 16, pressed, Tray());
    keySymbol(p, 114, t, 136, t + 16, eject, pressed);
  }
  snap(image);
  return image;
}

QImage SkinArt::Titlebar() {
  QImage image = blank(344, 87, Body());
  PixelPen p(image);
  titleStrip(p, 27, 0, true);
  titleStrip(p, 27, 15, false);
  const Rows minimize = {".....", ".....", ".....", "#####", "#####"};
  const Rows shade = {"#####", "#####", ".....", ".....", "....."};
  const Rows close = {"##.##", ".###.", "..#..", ".###.", "##.##"};
  const Rows menu = {"..#..", ".###.", "##.##", ".###.", "..#.."};
  for (bool pressed : {false, true}) {
    const int t = pressed ? 9 : 0;
    smallButton(p, 0, t, pressed, menu, SymbolLit());
    smallButton(p, 9, t, pressed, minimize, SymbolLit());
    smallButton(p, 18, t, pressed, close, Palette::Red(24));
    smallButton(p, pressed ? 9 : 0, 18, pressed, shade, SymbolLit());
  }
  snap(image);
  return image;
}

QImage SkinArt::Monoster() {
  QImage image = blank(58, 24, Lcd());
  PixelPen p(image);
  for (bool lit : {true, false}) {
    const int t = lit ? 0 : 12;
    lamp(p, 0, t, 29, "STEREO", lit);
    lamp(p, 29, t, 27, "MONO", lit);
  }
  snap(image);
  return image;
}

QImage SkinArt::Numbers() {
  QImage image = blank(99, 13, Lcd());
  PixelPen p(image);
  for (int d = 0; d < 10; ++d) {
    const Rows& glyph = PixelFont::Digit(d);
    const int x = 9 * d + 1, y = 1;
    drawRows(p, x + 1, y + 1, glyph, LcdFaint());
    // Ink a little brighter at the top, like a lit segment display.
    for (size_t row = 0; row < glyph.size(); ++row) {
      const QRgb ink = A(53 - static_cast<int>(row));
      for (size_t col = 0; col < glyph[row].size(); ++col)
        if (glyph[row][col] == '#')
          p.Dot(x + static_cast<int>(col), y + static_cast<int>(row), ink);
    }
  }
  snap(image);
  return image;
}

QImage SkinArt::Playpaus() {
  QImage image = blank(42, 9, Lcd());
  PixelPen p(image);
  drawRows(p, 3, 1, triangleRight(7), LcdHot());
  drawRows(p, 11, 1, beside(box(2, 7), 1, box(2, 7)), LcdInk());
  drawRows(p, 20, 2, box(5, 5), LcdInk());
  snap(image);
  return image;
}

QImage SkinArt::Posbar() {
  QImage image = blank(204, 10, G(4));
  PixelPen p(image);
  // The track: a dark channel with a dim amber slot and tick marks every tenth.
  p.HLine(0, 165, 0, G(2));
  p.Fill(0, 1, 165, 8, G(5));
  p.HLine(1, 164, 4, A(10));
  for (int i = 0; i <= 10; ++i) {
    const int x = 2 + (160 * i) / 10;
    p.Dot(x, 1, G(12));
    p.Dot(x, 7, G(12));
  }
  p.HLine(0, 165, 8, G(9));
  p.HLine(0, 165, 9, G(4));
  // Thumbs: 19 pixels drawn; the released one repeats its last column as a 20th, because the
  // bar draws both at the pressed thumb's width.
  auto thumb = [&p](int l, bool pressed) {
    const int r = l + 19;
    p.Fill(l, 0, r, 9, G(3));
    p.VRamp(l + 1, 1, r - 1, 8, Palette::Grey, pressed ? 24 : 34, pressed ? 14 : 20);
    p.HLine(l + 1, r - 1, 1, pressed ? G(30) : G(44));
    p.HLine(l + 1, r - 1, 7, G(12));
    p.VLine(l + 1, 1, 8, pressed ? G(26) : G(38));
    p.VLine(r - 2, 1, 8, G(14));
    for (int dx : {6, 9, 12}) {
      p.VLine(l + dx, 2, 7, pressed ? A(44) : G(12));
      p.VLine(l + dx + 1, 2, 7, pressed ? A(20) : G(40));
    }
    p.Dot(l, 0, G(4));
    p.Dot(r - 1, 0, G(4));
    p.Dot(l, 8, G(4));
    p.Dot(r - 1, 8, G(4));
  };
  thumb(165, false);
  for (int y = 0; y < 10; ++y) p.Dot(184, y, p.At(183, y));
  thumb(185, true);
  snap(image);
  return image;
}

QImage SkinArt::Shufrep() {
  QImage image = blank(92, 85, Tray());
  PixelPen p(image);
  const bool on[] = {false, false, true, true};
  const bool pressed[] = {false, true, false, true};
  for (int row = 0; row < 4; ++row) {
    toggle(p, 42, 15 * row, kShuffleIcon, on[row], pressed[row]);
    toggle(p, 3, 15 * row, kRepeatIcon, on[row], pressed[row]);
  }
  for (bool down : {false, true}) {
    const int l = down ? 69 : 23, t = 73;
    keycap(p, l, t, l + 23, t + 12, down, Tray());
    keySymbol(p, l, t, l + 23, t + 12, kListIcon, down);
  }
  snap(image);
  return image;
}

QImage SkinArt::Text() {
  QImage image = blank(155, 18, Lcd());
  PixelPen p(image);
  for (const PixelFont::SheetCell& cell : PixelFont::TextSheet())
    drawRows(p, cell.x, cell.y, cell.rows, LcdInk());
  snap(image);
  return image;
}

QImage SkinArt::Main() {
  QImage image = blank(275, 116, Body());
  PixelPen p(image);
  p.VRamp(0, 0, 275, 116, Palette::Grey, 19, 11);
  p.Frame(0, 0, 275, 116, Outline());
  p.VLine(1, 1, 115, BodyLight());
  p.HLine(1, 274, 114, BodyShade());
  p.VLine(273, 1, 115, BodyShade());
  titleStrip(p, 0, 0, false);

  // The display glass in a raised bezel: time on the left, track information on the right.
  const QRect timePanel(11, 20, 92, 36), infoPanel(108, 20, 162, 36);
  for (const QRect& panel : {timePanel, infoPanel}) {
    p.Inset({panel.adjusted(-1, -1, 1, 1)}, G(3), G(27), G(6));
    p.Inset({panel}, Lcd(), G(2), G(9));
    // A faint sheen along the top of the glass, above anything the widgets paint.
    p.HLine(panel.left(), panel.right() + 1, panel.top(), A(6));
    p.HLine(panel.left(), panel.right() + 1, panel.top() + 1, A(5));
    p.HLine(panel.left(), panel.right() + 1, panel.top() + 2, A(4));
  }
  p.Fill(72, 30, 74, 32, LcdInk());
  p.Fill(72, 34, 74, 36, LcdInk());
  PixelFont::DrawTiny(p, 52, 44, "MIN", LcdLabel());
  PixelFont::DrawTiny(p, 82, 44, "SEC", LcdLabel());
  for (int x = 110; x < 268; x += 2) p.Dot(x, 38, LcdFaint());
  PixelFont::DrawTiny(p, 128, 44, "KBPS", LcdLabel());
  PixelFont::DrawTiny(p, 169, 44, "KHZ", LcdLabel());
  lamp(p, 212, 41, 27, "MONO", false);
  lamp(p, 239, 41, 29, "STEREO", false);

  engraved(p, 16, 61, "VELMORA", true, 2);
  engraved(p, 70, 63, "COMPACT DISC PLAYER", false, 1);
  engraved(p, 236, 59, "VOLUME", false, 1);

  // Grooves and trays for the controls.
  p.Inset({QRect(16, 72, 165, 10)}, G(4), TrayDark(), TrayLight());
  p.Inset({QRect(184, 71, 23, 12)}, Tray(), TrayDark(), TrayLight());
  p.Inset({QRect(14, 86, 195, 22)}, Tray(), TrayDark(), TrayLight());

  knob(image, 247.0, 89.0);
  for (int v = 0; v <= 100; v += 10) {
    const double theta = v * 0.01 * std::numbers::pi;
    const bool major = v % 50 == 0;
    for (double r : {21.7, 22.7}) {
      if (!major && r > 22) continue;
      const int x = static_cast<int>(std::lround(247.0 - r * std::cos(theta) - 0.5));
      const int y = static_cast<int>(std::lround(89.0 - r * std::sin(theta) - 0.5));
      p.Dot(x, y, major ? A(34) : G(30));
    }
  }
  snap(image);
  return image;
}

std::vector<SkinArt::Sheet> SkinArt::BuiltInSheets() {
  return {{"CBUTTONS", Cbuttons()}, {"MAIN", Main()},         {"MONOSTER", Monoster()},
          {"NUMBERS", Numbers()},   {"PLAYPAUS", Playpaus()}, {"POSBAR", Posbar()},
          {"SHUFREP", Shufrep()},   {"TEXT", Text()},         {"TITLEBAR", Titlebar()}};
}
