#include "tests/skin/SkinTestSupport.h"

#include <QFile>

#include "skin/SkinBitmapSet.h"

TColor CodeOf(int tag, int x, int y) {
  return static_cast<TColor>((tag & 63) << 18 | (y & 511) << 9 | (x & 511));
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

void FillCoded(TBitmap& bitmap, int width, int height, int tag) {
  bitmap.SetImage(CodedImage(width, height, tag));
}

Window::Window() : image(CodedImage(275, 116, 0)), canvas(&image) {}

namespace {

std::string Show(const CodedPixel& p) {
  return "(tag " + std::to_string(p.tag) + ", " + std::to_string(p.x) + ", " + std::to_string(p.y) +
         ")";
}

}  // namespace

::testing::AssertionResult Copied(const Window& w, TRect dest, int tag, TRect cell) {
  const int dw = dest.Width(), dh = dest.Height(), sw = cell.Width(), sh = cell.Height();
  for (int y = std::max(dest.top, 0); y < std::min(dest.bottom, w.image.height()); ++y)
    for (int x = std::max(dest.left, 0); x < std::min(dest.right, w.image.width()); ++x) {
      const CodedPixel want{tag, cell.left + (x - dest.left) * sw / dw,
                            cell.top + (y - dest.top) * sh / dh};
      const CodedPixel got = w.At(x, y);
      if (got != want)
        return ::testing::AssertionFailure()
               << "at (" << x << ", " << y << ") want " << Show(want) << " got " << Show(got);
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Untouched(const Window& w, TRect r) {
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, w.image.height()); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, w.image.width()); ++x) {
      const CodedPixel got = w.At(x, y);
      if (got != CodedPixel{0, x, y})
        return ::testing::AssertionFailure()
               << "at (" << x << ", " << y << ") painted with " << Show(got);
    }
  return ::testing::AssertionSuccess();
}

void FillCodedBuiltInSizes(SkinBitmapSet& set) {
  FillCoded(set.cbuttons, 136, 36, kCbuttons);
  FillCoded(set.main, 275, 116, kMain);
  FillCoded(set.monoster, 58, 24, kMonoster);
  FillCoded(set.numbers, 99, 13, kNumbers);
  FillCoded(set.playpaus, 42, 9, kPlaypaus);
  FillCoded(set.posbar, 204, 10, kPosbar);
  FillCoded(set.shufrep, 92, 85, kShufrep);
  FillCoded(set.text, 155, 18, kText);
  FillCoded(set.titlebar, 344, 87, kTitlebar);
  FillCoded(set.volume, 40, 40, kVolume);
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

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}
