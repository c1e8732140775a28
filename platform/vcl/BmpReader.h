#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes Windows and OS/2 BMP files into RGB32 images. Strict about structure: every read
// is bounded by the data, and a file that does not hold the whole image it declares is
// refused with a reason.
class BmpReader {
 public:
  static bool Decode(const QByteArray& bytes, QImage& out, QString& reason);
};
