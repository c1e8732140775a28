// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <vector>

// Draws the nine images of the built-in skin: a graphite body with a warm amber display.
// Every picture sits in the cell where the built-in layout reads it.
class SkinArt {
 public:
  struct Sheet {
    QString name;  // the resource name, e.g. "CBUTTONS"
    QImage image;  // RGB32, drawn in colours of the shared palette
  };
  // The nine images in resource order.
  static std::vector<Sheet> BuiltInSheets();

  static QImage Cbuttons();
  static QImage Main();
  static QImage Monoster();
  static QImage Numbers();
  static QImage Playpaus();
  static QImage Posbar();
  static QImage Shufrep();
  static QImage Text();
  static QImage Titlebar();
};
