// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/drive/CdDrive.h"

// The names an online database gives a disc, as the player shows them. Texts are UTF-8 and
// may hold any character; an empty text is one the database does not give.
struct DiscNamesInfo {
  struct Track {
    std::string title;
    std::string artist;  // the track's artist credit written out, join phrases and all
  };
  std::string discId;         // the disc's MusicBrainz disc ID
  std::string album;          // the release's title
  std::string albumArtist;    // the release's artist credit written out
  int discNumber = 0;         // the medium's position in the release; 0 when not given
  std::vector<Track> tracks;  // the disc's audio tracks in order; may be shorter than the table
  std::string coverFile;      // absolute path of the front cover in the cache; empty: none
};

// Names for the disc in the drive: from the cache at once, from the database when not cached
// (or cached long ago), with the release's front cover.
//
// Contract: UI thread only. The caller tells the object each time the disc in the drive
// changes; OnNames then runs, from the event loop and never inside DiscChanged, once for each
// set of names found for that disc (names first, again with the cover once it is there), and
// never for a disc that has since left. Nothing in DiscChanged waits on the network or on a
// server. Destroying the object ends every request at once.
class DiscNames {
 public:
  virtual ~DiscNames() = default;
  // The disc now in the drive, by its table of contents; an empty table: no disc.
  virtual void DiscChanged(const CdToc& toc) = 0;

  std::function<void(const DiscNamesInfo&)> OnNames;
};

// No names ever: --no-lookup, or no module to load.
class NullDiscNames : public DiscNames {
 public:
  void DiscChanged(const CdToc&) override {}
};
