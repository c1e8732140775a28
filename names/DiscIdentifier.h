// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/drive/CdDrive.h"

// A disc's MusicBrainz disc ID, by libdiscid from the table of contents.
struct DiscIdentity {
  std::string id;   // 28 characters of [A-Za-z0-9._-]
  std::string toc;  // "first last lead-out offset..." with '+' between, for a fuzzy lookup
  int audioTracks = 0;
};

class DiscIdentifier {
 public:
  // The audio tracks count; an Enhanced CD's trailing data tracks do not, and its audio
  // session ends 11,400 sectors (the session gap) before the first of them. False for a table
  // that has no audio track or does not hold together.
  static bool Compute(const CdToc& toc, DiscIdentity& out);
  // Whether text has the shape of a disc ID (and so is safe in a file name and a URL).
  static bool Plausible(const std::string& text);
};
