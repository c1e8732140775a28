// SPDX-License-Identifier: GPL-3.0-or-later
// velmora_find_image HAYSTACK NEEDLE: prints "x y" of the first place where NEEDLE appears in
// HAYSTACK pixel for pixel (alpha ignored), or nothing and exit status 1. For end-to-end
// checks that must find the window on a compositor's screenshot.
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: velmora_find_image HAYSTACK NEEDLE\n", stderr);
    return 2;
  }
  const QImage hay = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  const QImage needle =
      QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
  if (hay.isNull() || needle.isNull()) return 2;
  const auto px = [](const QImage& i, int x, int y) {
    return reinterpret_cast<const QRgb*>(i.constScanLine(y))[x] & 0xFFFFFFu;
  };
  for (int y = 0; y + needle.height() <= hay.height(); ++y)
    for (int x = 0; x + needle.width() <= hay.width(); ++x) {
      bool same = true;
      for (int ny = 0; same && ny < needle.height(); ++ny)
        for (int nx = 0; same && nx < needle.width(); ++nx)
          same = px(hay, x + nx, y + ny) == px(needle, nx, ny);
      if (same) {
        std::printf("%d %d\n", x, y);
        return 0;
      }
    }
  return 1;
}
