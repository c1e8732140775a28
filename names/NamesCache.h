// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>

#include "names/DiscNames.h"

// The names chosen for each disc seen, and its front cover, in files of a folder keyed by the
// disc ID alone. Every file is written whole under another name and renamed into place, so a
// crash leaves the old file or the new one, never part of one. An entry that cannot be read
// as ours, or whose fields a fresh answer could not have given (a release that is no MBID, a
// time of fetching before 1970 or in the future), is treated as absent and replaced by the
// next write. The folder is kept under a
// size cap by removing the files used least recently first.
// Contract: one thread (the UI thread); other processes may use the folder at the same time.
class NamesCache {
 public:
  struct Entry {
    DiscNamesInfo names;         // coverFile holds the cover's absolute path when there is one
    std::string release;         // the release's MBID; empty: none chosen
    bool frontCover = false;     // the release has a front cover (fetched or not)
    bool unknown = false;        // the database knew nothing of the disc: no names, no release
    std::int64_t fetchedAt = 0;  // seconds since the epoch
  };

  NamesCache(QString folder, std::int64_t capBytes);

  // $XDG_CACHE_HOME/velmora, or ~/.cache/velmora.
  static QString DefaultFolder();

  bool Read(const std::string& discId, Entry& entry) const;
  // Writes the names (not the cover) with entry.fetchedAt; false when the folder is not
  // writable.
  bool Write(const Entry& entry);
  // Stores the cover of a disc whose names are stored; its absolute path, or empty.
  QString WriteCover(const std::string& discId, const QByteArray& image, const QString& suffix);

  const QString& Folder() const { return folder_; }

 private:
  QString NamesPath(const std::string& discId) const;
  bool WriteFile(const QString& path, const QByteArray& bytes);
  void Trim();

  QString folder_;
  std::int64_t capBytes_;
};
