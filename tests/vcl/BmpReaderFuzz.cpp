// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: any bytes either decode or are refused with a reason, within bounds.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/vcl/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QImage image;
  QString reason;
  if (BmpReader::Decode(bytes, image, reason)) {
    if (image.format() != QImage::Format_RGB32) __builtin_trap();
  } else if (reason.isEmpty()) {
    __builtin_trap();
  }
  return 0;
}
