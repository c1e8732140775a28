// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/skin/SkinTestSupport.h"

#include <QFile>

#include "skin/SkinBitmapSet.h"

// Replaces the image inside an existing bitmap, so widgets that point at the bitmap see the new
// one.
void FillCoded(TBitmap& bitmap, int width, int height, int tag) {
  bitmap.SetImage(CodedImage(width, height, tag));
}

// The canvas paints into image, so image is declared first: it is built before the canvas and
// outlives it.
Window::Window() : image(CodedImage(275, 116, 0)), canvas(&image) {}

namespace {

std::string Show(const CodedPixel& p) {
  return "(tag " + std::to_string(p.tag) + ", " + std::to_string(p.x) + ", " + std::to_string(p.y) +
         ")";
}

}  // namespace

::testing::AssertionResult Copied(const Window& w, TRect dest, int tag, TRect cell) {
  // Both sizes come from the unclipped rectangles, so clipping at the window edge does not shift
  // the scale. A dest wholly outside the window passes without a comparison.
  const int dw = dest.Width(), dh = dest.Height(), sw = cell.Width(), sh = cell.Height();
  for (int y = std::max(dest.top, 0); y < std::min(dest.bottom, w.image.height()); ++y)
    for (int x = std::max(dest.left, 0); x < std::min(dest.right, w.image.width()); ++x) {
      // Integer division rounds down: a cell 8 wide at 90 drawn over 9 columns gives 90 + 8 * 8 /
      // 9 = 97 for the last one.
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
      // The position counts as well as the tag, so window pixels moved to another place are also
      // noticed.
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

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failed ASSERT leaves only this function; the calling test is marked as failed but goes on.
  // An existing file is overwritten.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}
