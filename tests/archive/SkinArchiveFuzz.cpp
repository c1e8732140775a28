// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry: any bytes open as an archive whose skin files are read within bounds, or
// are refused with a reason.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "archive/SkinArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QStringList kTen = {"cbuttons.bmp", "main.bmp",   "monoster.bmp", "numbers.bmp",
                                   "playpaus.bmp", "posbar.bmp", "shufrep.bmp",  "text.bmp",
                                   "titlebar.bmp", "volume.bmp"};
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  SkinArchive archive;
  QString reason;
  if (!archive.OpenBytes(bytes, reason)) {
    if (reason.isEmpty()) __builtin_trap();
    return 0;
  }
  const QStringList files = archive.SkinFolderFiles(kTen);
  QList<QByteArray> out;
  if (archive.Read(files, out, reason)) {
    qint64 total = 0;
    for (const QByteArray& b : out) total += b.size();
    if (out.size() != files.size() || total > SkinArchive::kMaxTotalBytes) __builtin_trap();
  } else if (reason.isEmpty() || !out.isEmpty()) {
    __builtin_trap();
  }
  return 0;
}
