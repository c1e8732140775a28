#pragma once

#include <QString>

#include "platform/vcl/TBitmap.h"

// The ten bitmap slots the main window draws from, in slot order. Each slot is one TBitmap
// object for the whole run; loads replace only the images inside, so widgets holding a slot
// see the new image at their next draw.
struct SkinBitmapSet {
  TBitmap cbuttons, main, monoster, numbers, playpaus, posbar, shufrep, text, titlebar, volume;

  // The nine built-in resources, then the 40 x 40 knob image cut from MAIN (227, 69, 267, 109).
  void LoadBuiltInSkin();
  // folder ends with a separator. The ten files in slot order, names matched without regard to
  // letter case; a missing file keeps the slot's image. The first file that exists but cannot
  // be read raises Exception; slots loaded before it keep their new images.
  void LoadSkinDirectory(const QString& folder);
};
