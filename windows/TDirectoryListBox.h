// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "windows/TListBox.h"

// A directory tree list: one line for each ancestor of the opened folder from the root down,
// one for the opened folder itself, then one for each of its sub-folders (names not starting
// with a dot, by name). Opening a line (double click, or Enter on the highlighted line) makes
// its folder the opened one and rebuilds the list. Highlighting a line alone opens nothing:
// Directory() is always the opened folder.
//
// It starts at the process's current directory; its lines are built when it is first shown
// or given a folder, whichever comes first. Folders that vanish or cannot be read simply
// show no sub-folders.
class TDirectoryListBox : public TListBox {
  Q_OBJECT
 public:
  explicit TDirectoryListBox(QWidget* parent);

  // The opened folder: absolute, clean, with no trailing '/' except for the root itself.
  QString Directory() const { return directory_; }
  void SetDirectory(const QString& path);
  // Opens the highlighted line; does nothing when none is highlighted.
  void OpenCurrent();

  // Full folder path of each line, in line order (what the list shows, for tests).
  QString LinePath(int row) const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  QString directory_;
  bool built_ = false;  // the lines show directory_
};
