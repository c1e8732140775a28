// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <string>

#include "names/DiscNames.h"

// The names chosen from the database's answer to a disc ID lookup (JSON, as the web service
// gives it with artist credits and recordings).
//
// The release is the first, in the answer's order, with a medium listing the disc ID among its
// discs (in a set of several discs, that medium, not the first); the tracks are that medium's.
// A fuzzy answer (a lookup by table of contents) lists no disc ID: there the first medium with
// as many tracks as the disc has audio tracks is taken.
struct MusicBrainzChoice {
  DiscNamesInfo names;      // discId, album, artists, disc number and tracks; no cover yet
  std::string release;      // the release's MBID, for its cover
  bool frontCover = false;  // the cover archive holds a front image for it (release an MBID)
};

class MusicBrainzAnswer {
 public:
  enum class Outcome { Chosen, NoMatch, Refused };
  // Refused: the body is not JSON of the documented shape (why says how). NoMatch: well
  // formed, but no medium fits the disc. fuzzy: the answer of a lookup by table of contents.
  static Outcome Choose(const QByteArray& body, const std::string& discId, int audioTracks,
                        bool fuzzy, MusicBrainzChoice& out, std::string& why);
  // Whether text is an MBID as the database writes it (36 characters: lower-case hex in
  // groups of 8-4-4-4-12), and so safe in a URL's path.
  static bool IsMbid(const std::string& text);
};
