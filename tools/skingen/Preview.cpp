// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/skingen/Preview.h"

#include <QPainter>
#include <cmath>
#include <cstring>
#include <numbers>

#include "tools/skingen/EmblemArt.h"
#include "tools/skingen/PixelFont.h"

namespace {

// Assembles sample pictures of the player's window from the finished skin sheets. A set of looks
// picks the source cells, and compose copies them over the MAIN background, so later parts cover
// earlier ones. All this happens in window pixels; enlargement comes last, on the finished
// picture. A sheet that is not in the list yields a null image, whose copies draw nothing.
struct Cell {
  int l, t, r, b;
};

// The result refers into `sheets`, or to a static null image when no name matches, so the list
// must outlive it.
const QImage& sheet(const std::vector<SkinArt::Sheet>& sheets, const char* name) {
  for (const SkinArt::Sheet& s : sheets)
    if (s.name == QLatin1String(name)) return s.image;
  static const QImage none;
  return none;
}

// A nearest-neighbour stretching copy that maps destination pixels to source pixels the
// way the window's canvas does (floor of i * source / destination).
void copy(QImage& dst, const Cell& d, const QImage& src, const Cell& s) {
  const int dw = d.r - d.l, dh = d.b - d.t, sw = s.r - s.l, sh = s.b - s.t;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      // Multiplying before dividing keeps the floor exact in integers: stretching 9 rows to 10
      // reads rows 0, 0, 1, 2 and so on up to 8.
      const int sx = s.l + x * sw / dw, sy = s.t + y * sh / dh;
      if (src.valid(sx, sy) && dst.valid(d.l + x, d.t + y))
        dst.setPixel(d.l + x, d.t + y, src.pixel(sx, sy));
    }
}

void text(QImage& dst, int left, int top, const char* s, const QImage& font) {
  for (int i = 0; s[i]; ++i) {
    Cell cell{145, 0, 150, 6};
    for (const PixelFont::SheetCell& c : PixelFont::TextSheet())
      if (c.code == static_cast<unsigned char>(s[i]) && c.code != ' ')
        cell = {c.x, c.y, c.x + (c.code == '@' ? 10 : 5), c.y + 6};
    const int w = cell.r - cell.l;
    copy(dst, {left + 5 * i, top, left + 5 * i + w, top + 6}, font, cell);
  }
}

void digits(QImage& dst, int left, int top, const char* s, const QImage& numbers) {
  for (int i = 0; s[i]; ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    const int d = s[i] - '0';
    // A digit's cell starts at 9 times its value, so 7 reads columns 63 to 71; other characters
    // take the strip from column 90, which Numbers() leaves as background.
    const Cell cell = digit ? Cell{9 * d, 0, 9 * d + 9, 13} : Cell{90, 0, 98, 13};
    copy(dst, {left + 11 * i, top, left + 11 * i + 9, top + 13}, numbers, cell);
  }
}

// The knob's dot for a value, as the program paints it on the 41-wide knob place.
void knobDot(QImage& dst, int value) {
  const int left = 227, top = 69, width = 41, height = 41;
  // Values 0 to 100 become angles from 0 to pi, so the dot travels from the left over the top to
  // the right: 0 gives (231, 89), 50 gives (247, 73) and 100 gives (263, 89).
  const double theta = value * 0.01 * std::numbers::pi;
  const int dotY = static_cast<int>((height - (height - 9) * std::sin(theta)) * 0.5 + top);
  const int dotX = static_cast<int>((width - (width - 9) * std::cos(theta)) * 0.5 + left);
  const int l = dotX - 2, t = dotY - 2;
  auto inside = [&](int x, int y) {
    if (x < l || x >= l + 4 || y < t || y >= t + 4) return false;
    // Pixel centres are tested against a circle of radius 2, which drops the four corners of the 4
    // x 4 box; eight pixels become the pale edge and the middle four stay red.
    const double nx = (x + 0.5 - (l + 2)) / 2, ny = (y + 0.5 - (t + 2)) / 2;
    return nx * nx + ny * ny <= 1.0;
  };
  for (int y = t; y < t + 4; ++y)
    for (int x = l; x < l + 4; ++x) {
      if (!inside(x, y)) continue;
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      dst.setPixel(x, y, edge ? qRgb(224, 152, 152) : qRgb(255, 0, 40));
    }
}

// The defaults are the look MainWindow() shows; OtherStates() changes only the fields it needs.
struct Looks {
  bool active = true;
  bool pressed = false;  // transport, title-bar and play-list buttons
  bool shuffleOn = false, repeatOn = false, togglesPressed = false;
  int status = 0;  // play symbol cell x: 0 play, 9 pause, 18 stop, 27 blank
  bool lampsLit = true;
  bool thumbPressed = false;
  int position = 35, volume = 60;
  const char* title = "VELMORA DEMO DISC";
  const char* minutes = "01";
  const char* seconds = "23";
};

QImage compose(const std::vector<SkinArt::Sheet>& sheets, const Looks& k) {
  const QImage& main = sheet(sheets, "MAIN");
  QImage w(275, 116, QImage::Format_RGB32);
  w.fill(Qt::black);
  copy(w, {0, 0, 275, 116}, main, {0, 0, main.width(), main.height()});

  const QImage& tb = sheet(sheets, "TITLEBAR");
  copy(w, {0, 0, 275, 14}, tb, k.active ? Cell{27, 0, 302, 14} : Cell{27, 15, 302, 29});
  const int down = k.pressed ? 9 : 0;
  copy(w, {264, 4, 273, 13}, tb, {18, down, 27, down + 9});
  // The released and pressed cells of this button lie side by side, not one above the other.
  copy(w, {254, 4, 263, 13}, tb, {k.pressed ? 9 : 0, 18, k.pressed ? 18 : 9, 27});
  copy(w, {244, 4, 253, 13}, tb, {9, down, 18, down + 9});

  const QImage& cb = sheet(sheets, "CBUTTONS");
  const int row = k.pressed ? 18 : 0;
  const int dests[] = {16, 39, 62, 85, 108};
  for (int i = 0; i < 5; ++i)
    copy(w, {dests[i], 88, dests[i] + 22, 106}, cb, {23 * i, row, 23 * i + 22, row + 18});
  copy(w, {136, 89, 158, 105}, cb, {114, k.pressed ? 16 : 0, 136, k.pressed ? 32 : 16});

  const QImage& sr = sheet(sheets, "SHUFREP");
  // The sheet has four rows of 15: off, off pressed, on, on pressed. On and pressed gives 30 + 15
  // = 45.
  auto toggleRow = [&k](bool on) { return (on ? 30 : 0) + (k.togglesPressed ? 15 : 0); };
  const int sy = toggleRow(k.shuffleOn), ry = toggleRow(k.repeatOn);
  copy(w, {160, 89, 182, 104}, sr, {42, sy, 64, sy + 15});
  copy(w, {184, 89, 206, 104}, sr, {3, ry, 25, ry + 15});
  copy(w, {184, 71, 207, 83}, sr, k.pressed ? Cell{69, 73, 92, 85} : Cell{23, 73, 46, 85});

  const QImage& ms = sheet(sheets, "MONOSTER");
  copy(w, {239, 41, 268, 53}, ms, k.lampsLit ? Cell{0, 0, 29, 12} : Cell{0, 12, 29, 24});
  // The mono lamp comes from the unlit row whatever lampsLit says.
  copy(w, {212, 41, 239, 53}, ms, {29, 12, 56, 24});

  copy(w, {24, 28, 33, 37}, sheet(sheets, "PLAYPAUS"), {k.status, 0, k.status + 9, 9});

  const QImage knobFace = main.copy(227, 69, 40, 40);
  copy(w, {227, 69, 267, 109}, knobFace, {0, 0, 40, 40});
  knobDot(w, k.volume);

  const QImage& pb = sheet(sheets, "POSBAR");
  copy(w, {16, 72, 181, 82}, pb, {0, 0, 165, 9});
  // The thumb is 19 wide, so its left edge has 147 pixels of travel: position 35 gives 51 + 16 =
  // 67.
  const int thumbLeft = (166 - 19) * k.position / 100 + 16;
  // The released cell is 20 wide and squeezed into 19, so the floor mapping skips its last column.
  copy(w, {thumbLeft, 72, thumbLeft + 19, 82}, pb,
       k.thumbPressed ? Cell{185, 0, 204, 9} : Cell{165, 0, 185, 9});

  const QImage& font = sheet(sheets, "TEXT");
  text(w, 156, 43, "44", font);
  text(w, 111, 43, "172", font);
  text(w, 112, 27, k.title, font);
  const QImage& numbers = sheet(sheets, "NUMBERS");
  digits(w, 48, 26, k.minutes, numbers);
  digits(w, 78, 26, k.seconds, numbers);
  return w;
}

QImage scaled(const QImage& image) {
  // The fast transformation does no smoothing, so each pixel becomes a sharp 3 x 3 block.
  return image.scaled(image.size() * Preview::kScale, Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

}  // namespace

QImage Preview::MainWindow(const std::vector<SkinArt::Sheet>& sheets) {
  return scaled(compose(sheets, Looks{}));
}

QImage Preview::OtherStates(const std::vector<SkinArt::Sheet>& sheets) {
  Looks k;
  k.active = false;
  k.pressed = true;
  k.shuffleOn = true;
  k.repeatOn = true;
  k.togglesPressed = true;
  k.status = 18;
  k.lampsLit = false;
  k.thumbPressed = true;
  k.position = 80;
  k.volume = 15;
  k.title = "NO MEDIA PRESENT @ AOA?*\"()[]";
  k.minutes = "  ";
  k.seconds = "  ";
  QImage one = compose(sheets, k);
  Looks m;
  m.shuffleOn = true;
  m.status = 9;
  m.title = "0123456789 ~_:()-'!|+\\/[]^&%.=$#";
  m.minutes = "45";
  m.seconds = "67";
  // Full volume and position here, and zero for both in the next window, show the dot and thumb at
  // the ends of their travel.
  m.volume = 100;
  m.position = 100;
  QImage two = compose(sheets, m);
  Looks n;
  n.title = "THE QUICK BROWN FOX JUMPS OVER";
  n.minutes = "89";
  n.seconds = "00";
  n.volume = 0;
  n.position = 0;
  n.status = 27;
  QImage three = compose(sheets, n);
  // Three windows of 116 rows with two gaps of 4 between them, hence the offsets 120 and 240
  // below.
  QImage page(275, 116 * 3 + 8, QImage::Format_RGB32);
  page.fill(qRgb(90, 90, 96));
  QPainter p(&page);
  p.drawImage(0, 0, one);
  p.drawImage(0, 120, two);
  p.drawImage(0, 240, three);
  p.end();
  return scaled(page);
}

QImage Preview::Sheets(const std::vector<SkinArt::Sheet>& sheets) {
  const int gap = 6;
  int height = gap, width = 0;
  const QImage logo = EmblemArt::AboutLogo();
  for (const SkinArt::Sheet& s : sheets) {
    height += s.image.height() + gap;
    width = std::max(width, s.image.width());
  }
  // This sum must match the steps y takes below; 48 is the height of the largest icon.
  height += logo.height() + gap + 48 + gap;
  QImage page(width + 2 * gap, height, QImage::Format_RGB32);
  page.fill(qRgb(120, 60, 140));  // a colour none of the artwork uses, to show the edges
  QPainter p(&page);
  int y = gap;
  for (const SkinArt::Sheet& s : sheets) {
    p.drawImage(gap, y, s.image);
    y += s.image.height() + gap;
  }
  p.drawImage(gap, y, logo);
  y += logo.height() + gap;
  int x = gap;
  for (const QString& name : EmblemArt::IconNames())
    for (int size : {16, 22, 32, 48}) {
      // Smaller icons are lowered so that all sizes stand on one line: a 16-pixel icon starts 32
      // rows down.
      p.drawImage(x, y + 48 - size, EmblemArt::Icon(name, size));
      x += size + 4;
    }
  p.end();
  return scaled(page);
}
