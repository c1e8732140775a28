// SPDX-License-Identifier: GPL-3.0-or-later
// Writes stand-ins for the nine built-in skin bitmaps, cell-coded and of the built-in sizes,
// into the folder given as the only argument, so that the built-in load can be tested before
// and apart from the real artwork.
#include <QFile>
#include <cstdio>

#include "tests/support/CodedImages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  struct Stub {
    const char* name;
    int width, height, tag;
  } const stubs[] = {{"CBUTTONS", 136, 36, kCbuttons}, {"MAIN", 275, 116, kMain},
                     {"MONOSTER", 58, 24, kMonoster},  {"NUMBERS", 99, 13, kNumbers},
                     {"PLAYPAUS", 42, 9, kPlaypaus},   {"POSBAR", 204, 10, kPosbar},
                     {"SHUFREP", 92, 85, kShufrep},    {"TEXT", 155, 18, kText},
                     {"TITLEBAR", 344, 87, kTitlebar}};
  for (const Stub& s : stubs) {
    QFile f(QString::fromLocal8Bit(argv[1]) + "/" + s.name + ".bmp");
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(EncodeBmp24(CodedImage(s.width, s.height, s.tag))) < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
      return 1;
    }
  }
  return 0;
}
