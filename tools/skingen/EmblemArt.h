// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

// The program's icons (main, play, pause, stop) and the about box's maker logo.
class EmblemArt {
 public:
  // The resource names of the icons, in the order they are written.
  static const QStringList& IconNames();
  // ARGB32, `size` x `size`; null for an unknown name.
  static QImage Icon(const QString& name, int size);
  // 197 x 106, drawn in colours of the shared palette.
  static QImage AboutLogo();
};
