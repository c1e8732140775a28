// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class TAudioCD;

// What the secondary windows reach of the main window. The main window implements it; the
// windows sit below it and never see its class.
//
// Contract: UI thread only. MainWindow is set once at start-up, right after the main window
// is created, and cleared before it is destroyed; the secondary windows test it before use.
class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;

  // The CD device the main window owns; it lives as long as the main window.
  virtual TAudioCD& AudioCD() = 0;
  // The check mark of the menu item "Play Selected Tracks".
  virtual bool PlaySelectedTracks() const = 0;
  virtual void SetPlaySelectedTracks(bool checked) = 0;
  // The main window's play command.
  virtual void PlayCD() = 0;
  // Built-in skin: load, release the widgets, lay out, repaint at once.
  virtual void ApplyBuiltInSkin() = 0;
  // Skin folder (ends with '/'): load, release the widgets, lay out, repaint at once. A file
  // that cannot be read raises Exception from the load, before the widgets are released, so
  // the old widgets stay.
  virtual void ApplySkinDirectory(const QString& folder) = 0;
  // Skin archive (.wsz or .zip file): the same steps; an archive that cannot be used raises
  // Exception before anything changes, a bitmap in it that cannot be read as a folder's does.
  virtual void ApplySkinArchive(const QString& path) = 0;
};

extern MainWindowLink* MainWindow;
