// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "tools/skingen/SkinArt.h"

// Pictures for looking at the artwork: the main window put together the way the built-in
// layout shows it, and contact sheets of every image. All are scaled up three times.
class Preview {
 public:
  static constexpr int kScale = 3;

  // Lit title bar, buttons up, a sample title, 01:23, play symbol, lit lamps, the bar
  // thumb and the knob's dot.
  static QImage MainWindow(const std::vector<SkinArt::Sheet>& sheets);
  // The other looks: unlit title bar, pressed buttons, toggles on, stop symbol, pressed thumb.
  static QImage OtherStates(const std::vector<SkinArt::Sheet>& sheets);
  // Every sheet, the icons and the logo on one page.
  static QImage Sheets(const std::vector<SkinArt::Sheet>& sheets);
};
