#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TCanvas.h"
#include "platform/vcl/TRect.h"

struct SkinBitmapSet;

// Cell-coded images: every pixel's colour spells (tag, x, y) of where it sits in its image,
// so one read of a painted pixel tells which image and which source pixel were copied there.
// x and y must be below 512 and tag below 64.
struct CodedPixel {
  int tag, x, y;
  friend bool operator==(const CodedPixel&, const CodedPixel&) = default;
};
TColor CodeOf(int tag, int x, int y);
CodedPixel Decode(TColor c);
QImage CodedImage(int width, int height, int tag);
void FillCoded(TBitmap& bitmap, int width, int height, int tag);

// The main window's persistent image stand-in: 275 x 116, coded with tag 0 so that untouched
// pixels can be told apart from painted ones.
struct Window {
  Window();
  QImage image;
  TCanvas canvas;
  CodedPixel At(int x, int y) const { return Decode(canvas.Pixel(x, y)); }
};

// Every pixel of dest (as far as it lies on the window) holds the nearest-neighbour pixel of
// cell from the image tagged tag.
::testing::AssertionResult Copied(const Window& w, TRect dest, int tag, TRect cell);
// Every pixel of r still holds its own tag-0 code.
::testing::AssertionResult Untouched(const Window& w, TRect r);

// Tags of the ten slots in slot order, 1 (cbuttons) to 10 (volume).
enum SlotTag {
  kCbuttons = 1,
  kMain,
  kMonoster,
  kNumbers,
  kPlaypaus,
  kPosbar,
  kShufrep,
  kText,
  kTitlebar,
  kVolume
};
// Fills the set with coded images of the built-in sizes (volume 40 x 40).
void FillCodedBuiltInSizes(SkinBitmapSet& set);

// A 24-bit bottom-up BMP of image, as a skin file holds it.
QByteArray EncodeBmp24(const QImage& image);
void WriteFile(const QString& path, const QByteArray& bytes);
