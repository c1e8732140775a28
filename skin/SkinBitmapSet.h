// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "platform/vcl/TBitmap.h"

// The ten bitmap slots the main window draws from, in slot order. Each slot is one TBitmap
// object for the whole run; loads replace only the images inside, so widgets holding a slot
// see the new image at their next draw.
struct SkinBitmapSet {
  TBitmap cbuttons, main, monoster, numbers, playpaus, posbar, shufrep, text, titlebar, volume;

  // Releases the ten images in slot order, loads the nine built-in resources, then cuts the
  // 40 x 40 knob image for the volume slot out of MAIN (227, 69, 267, 109). Raises Exception
  // when a resource is missing.
  void LoadBuiltInSkin();
  // folder ends with a separator; each full name is folder + file name, looked up in the
  // folder that this text names up to its last '/'. The ten files in slot
  // order, names matched without regard to letter case; a missing file keeps the slot's image.
  // The first file that exists but cannot be read raises Exception; slots loaded before it
  // keep their new images, the later ones their old.
  void LoadSkinDirectory(const QString& folder);
  // The same load from a skin archive (.wsz or .zip) at path, read in place (see
  // SkinArchive for which folder of it is the skin's). An archive that cannot be used (not a
  // zip, damaged, encrypted, over its bounds) raises Exception naming it and the reason
  // before any slot changes; a file in it that is not a readable bitmap raises as a file of
  // a folder does, after the slots before it took their new images.
  void LoadSkinArchive(const QString& path);

  // The ten file names in slot order, "cbuttons.bmp" ... "volume.bmp".
  static const char* const* FileNames();
  // The entry of a folder listing that stands for wanted (a file name), or a null
  // string. Letter case is ignored for ASCII letters only. When several entries differ only
  // in letter case, the rule is fixed: the entry spelt exactly as wanted if there is one,
  // otherwise the one that sorts first by code unit (QString::compare, case-sensitive), so
  // "MAIN.BMP" wins over "Main.bmp" and over "main.BMP".
  static QString FindFile(const QStringList& entries, const QString& wanted);

 private:
  // The one load behind both sources: for each slot in slot order, source(file, slot) loads
  // the file into the slot and returns true, or returns false when the skin lacks it.
  template <typename Source>
  void loadSlots(Source&& source);
};
