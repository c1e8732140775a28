// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>

// Where the names come from and the service's rules for asking, with the limits that keep a
// bad server from costing the player anything.
struct NamesConfig {
  QUrl musicBrainz;  // the web service's base, ".../ws/2"
  QUrl coverArt;     // the cover archive's base
  QString userAgent;
  QString cacheFolder;
  int answerTimeoutMs = 10000;  // a request not answered in full by then is given up
  int lookupGapMs = 1000;       // at least this long between two lookups, from the whole program
  int tries = 3;                // a 503 is asked again, this many times in all
  int maxRetryWaitMs = 60000;   // a longer Retry-After gives up on the disc until it comes again
  int maxRedirects = 5;
  std::int64_t maxAnswerBytes = 4 << 20;
  std::int64_t maxCoverBytes = 2 << 20;
  // A cover larger than this is not decoded (its decoded image would take 4 bytes a pixel).
  std::int64_t maxCoverPixels = 2500 * 2500;
  std::int64_t cacheCapBytes = 50 << 20;
  std::int64_t refreshAfterSeconds = 30 * 24 * 3600;
  // A disc the database knows neither by its ID nor by its table is not asked about for so long.
  std::int64_t unknownAskAgainSeconds = 7 * 24 * 3600;

  // VELMORA_MUSICBRAINZ_URL and VELMORA_COVERART_URL, else the services themselves over
  // HTTPS; the cache in NamesCache::DefaultFolder.
  static NamesConfig FromEnvironment();
  // Whether url may be asked: HTTPS, or plain HTTP for a base the user configured.
  static bool Usable(const QUrl& url);
};
