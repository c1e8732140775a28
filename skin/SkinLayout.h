// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class TCanvas;
struct SkinBitmapSet;
struct SkinWidgets;

// Builds the main window's 23 widgets for one skin source. Each layout expects no widgets to
// exist, creates all 23 in their fixed order with the cells of its table, sets the fixed
// texts on canvas, and ends with syncToggles (the main window's SyncToggles, which reads the
// CD device; skin/ never sees the device).
class SkinLayout {
 public:
  static void LayoutBuiltInSkin(SkinWidgets& w, SkinBitmapSet& bitmaps, TCanvas* canvas,
                                const std::function<void()>& syncToggles);
  static void LayoutSkinDirectory(SkinWidgets& w, SkinBitmapSet& bitmaps, TCanvas* canvas,
                                  const std::function<void()>& syncToggles);
  // Deletes the 23 widgets in creation order.
  static void ReleaseSkinWidgets(SkinWidgets& w);
};
