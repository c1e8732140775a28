#pragma once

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
};
