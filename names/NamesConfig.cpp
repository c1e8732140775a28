// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/NamesConfig.h"

#include "names/NamesCache.h"

namespace {

QUrl Base(const char* variable, const char* fallback) {
  const QString configured = qEnvironmentVariable(variable);
  QString text = configured.isEmpty() ? QString::fromLatin1(fallback) : configured;
  while (text.endsWith('/')) text.chop(1);
  return QUrl(text, QUrl::StrictMode);
}

}  // namespace

NamesConfig NamesConfig::FromEnvironment() {
  NamesConfig c;
  c.musicBrainz = Base("VELMORA_MUSICBRAINZ_URL", "https://musicbrainz.org/ws/2");
  c.coverArt = Base("VELMORA_COVERART_URL", "https://coverartarchive.org");
  // The service asks every program to name itself and a way to reach its makers. The project
  // has no host of its own yet: the contact is the package's maintainer address, under the
  // reserved .invalid domain, so it names the project and points at nobody else's host.
  c.userAgent = QStringLiteral("Velmora/" VELMORA_VERSION " ( maintainers@velmora.invalid )");
  c.cacheFolder = NamesCache::DefaultFolder();
  return c;
}

bool NamesConfig::Usable(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}
