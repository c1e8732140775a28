// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class MainWindowLink;
class QDragEnterEvent;
class QDropEvent;

// Skins from anywhere but the chooser's list: a skin folder or archive named by a path (the
// command line's --skin) or dropped onto the main window. Each is applied through the main
// window's own skin commands, exactly as the chooser applies it.
//
// Contract: UI thread, with the main window created.
class SkinPaths {
 public:
  // A folder as ApplySkinDirectory, anything else as ApplySkinArchive (which names what is
  // wrong with it). Raises Exception as those do.
  static void Apply(MainWindowLink& window, const QString& path);
  // The skin a drop of these URLs stands for: exactly one local folder, or one local file
  // named .wsz or .zip; otherwise an empty string (the drop is ignored).
  static QString FromDrop(const QList<QUrl>& urls);

  // The main window's drag-and-drop events: a drag that stands for a skin is accepted, and
  // its drop applied inside the handler guard; anything else is ignored.
  static void DragEnter(QDragEnterEvent* event);
  static void Drop(MainWindowLink& window, QDropEvent* event);
};
