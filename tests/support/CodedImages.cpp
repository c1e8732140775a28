// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/CodedImages.h"

// Packs a tag and a pixel position into one 24-bit colour and unpacks it again, builds whole
// images of such colours, and writes an image out as BMP bytes. The low nine bits hold x, the next
// nine y and the top six the tag, so (5, 3, 2) becomes 5 * 262144 + 2 * 512 + 3 = 1311747. Larger
// numbers are masked and wrap: x 512 reads back as 0.
TColor CodeOf(int tag, int x, int y) {
  return static_cast<TColor>((tag & 63) << 18 | (y & 511) << 9 | (x & 511));
}

std::ostream& operator<<(std::ostream& os, const CodedPixel& p) {
  return os << "tag " << p.tag << " (" << p.x << ", " << p.y << ")";
}

CodedPixel Decode(TColor c) {
  return {static_cast<int>(c >> 18) & 63, static_cast<int>(c) & 511,
          static_cast<int>(c >> 9) & 511};
}

QImage CodedImage(int width, int height, int tag) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, ToQRgb(CodeOf(tag, x, y)));
  return image;
}

namespace {

void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, quint32 v) {
  Put16(b, int(v & 0xFFFF));
  Put16(b, int(v >> 16));
}

}  // namespace

QByteArray EncodeBmp24(const QImage& image) {
  const int w = image.width(), h = image.height();
  // BMP rows are padded to a multiple of four bytes: 307 pixels take 921 bytes, rounded up to 924.
  const int stride = (w * 3 + 3) & ~3;
  QByteArray b;
  b.append("BM");
  Put32(b, 54u + quint32(stride * h));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, quint32(w));
  Put32(b, quint32(h));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, quint32(stride * h));
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const QRgb p = image.pixel(x, y);
      b.append(char(qBlue(p)));
      b.append(char(qGreen(p)));
      b.append(char(qRed(p)));
    }
    for (int pad = w * 3; pad < stride; ++pad) b.append('\0');
  }
  return b;
}
