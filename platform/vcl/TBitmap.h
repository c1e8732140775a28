// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include "platform/vcl/TCanvas.h"

// A bitmap with a canvas. The object stays put for its whole life; loads replace only the
// image inside it, so anything holding the object (or its Canvas) sees the new image.
class TBitmap {
 public:
  TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Loads the embedded bitmap resource NAME (":/bitmaps/NAME.bmp"). Raises Exception when
  // it is missing or unreadable.
  void LoadFromResourceName(const QString& name);
  // Loads a BMP file. Raises Exception naming the file and the reason when it exists but is
  // not a readable bitmap (or cannot be opened).
  void LoadFromFile(const QString& path);
  // Loads a BMP file held in memory; `what` names it in the error raised when the bytes are
  // not a readable bitmap.
  void LoadFromBytes(const QByteArray& bytes, const QString& what);
  // Gives up the image; the bitmap is empty afterwards.
  void ReleaseImage();

  int Width() const { return image_.isNull() ? pendingW_ : image_.width(); }
  int Height() const { return image_.isNull() ? pendingH_ : image_.height(); }
  // Resizing keeps the pixels that still fit; new pixels are black.
  void SetWidth(int w);
  void SetHeight(int h);
  bool Empty() const { return image_.isNull(); }

  TCanvas* Canvas() { return &canvas_; }
  const TCanvas* Canvas() const { return &canvas_; }
  const QImage& Image() const { return image_; }
  void SetImage(const QImage& image);

 private:
  void resize(int w, int h);
  QImage image_;
  TCanvas canvas_;
  int pendingW_ = 0;  // a size set while one side is still 0
  int pendingH_ = 0;
};
