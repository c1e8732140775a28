// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where skins live and which sub-folders of a skins directory are skins; no widgets.
class SkinFolders {
 public:
  // $XDG_DATA_HOME/velmora/skins/, or ~/.local/share/velmora/skins/ when the variable is
  // unset, empty or not an absolute path. Always ends with '/'.
  static QString DefaultSkinsDirectory();

  // The bare names of the skins in skinsDirectory: its sub-folders (a symbolic link to a
  // folder counts) whose names do not start with a dot; files, dot-folders, broken links
  // and other entries are left out. Sorted by name without regard to letter case, names
  // equal that way by code unit. A folder that does not exist or cannot be read gives none.
  static QStringList List(const QString& skinsDirectory);

  // One skin of a skins directory: a folder or an archive.
  struct Skin {
    QString name;  // as listed: the folder's name, or the archive's without its extension
    QString path;  // the folder, ending with '/', or the archive file
    bool archive = false;
    bool operator==(const Skin&) const = default;
  };
  // The skins of skinsDirectory: the folders of List, and the skin archives (plain files, or
  // links to them, ending in .wsz or .zip in any letter case) whose names do not start with a
  // dot. Sorted together by listed name as List sorts, then by the full name, so a folder
  // "x" comes before "x.wsz".
  static QList<Skin> Skins(const QString& skinsDirectory);
  // True for a file name ending in .wsz or .zip, in any letter case.
  static bool IsArchiveName(const QString& fileName);
};
