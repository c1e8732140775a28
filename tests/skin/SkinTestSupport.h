// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/vcl/TBitmap.h"
#include "platform/vcl/TCanvas.h"
#include "platform/vcl/TRect.h"
#include "tests/support/CodedImages.h"

struct SkinBitmapSet;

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

// Fills the set with coded images of the built-in sizes (volume 40 x 40).
void FillCodedBuiltInSizes(SkinBitmapSet& set);

void WriteFile(const QString& path, const QByteArray& bytes);
