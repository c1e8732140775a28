// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/NetworkDiscNames.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QThread>
#include <QUuid>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <system_error>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

#include "names/MusicBrainzAnswer.h"

namespace {

std::int64_t Now() {
  return QDateTime::currentSecsSinceEpoch();
}

// base + path, keeping the base's own path (a mirror may sit below a folder).
QUrl Under(const QUrl& base, const QString& path, const QString& query = {}) {
  QUrl url = base;
  url.setPath(base.path() + path);
  if (!query.isEmpty()) url.setQuery(query);
  return url;
}

// Decoders report a broken image on stderr themselves; the disc's one line says it instead.
// Only this thread's messages are held back while it decodes.
QtMessageHandler gPreviousHandler = nullptr;
Qt::HANDLE gQuietThread = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (QThread::currentThreadId() == gQuietThread) return;
  if (gPreviousHandler) gPreviousHandler(type, context, text);
}

// libpng reports a broken file on stderr itself, past Qt's messages: a PNG whose chunks do
// not run whole from the signature to IEND is refused before it reaches the decoder.
bool PngHoldsTogether(const QByteArray& bytes) {
  static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
  if (!bytes.startsWith(kSignature)) return true;  // not a PNG: the decoder judges it
  qsizetype at = kSignature.size();
  while (at + 12 <= bytes.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    const quint64 length = (quint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    if (length > quint64(bytes.size() - at - 12)) return false;
    if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
    at += 12 + static_cast<qsizetype>(length);
  }
  return false;
}

// The image's format ("png", "jpeg"), or empty when it does not decode.
QByteArray DecodedFormat(const QByteArray& bytes) {
  if (!PngHoldsTogether(bytes)) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  gQuietThread = QThread::currentThreadId();
  gPreviousHandler = qInstallMessageHandler(QuietHandler);
  QImage image;
  const QByteArray format = reader.format();
  const bool ok = !format.isEmpty() && reader.read(&image) && !image.isNull();
  qInstallMessageHandler(gPreviousHandler);
  gQuietThread = nullptr;
  return ok ? format : QByteArray();
}

const QString kInclude = QStringLiteral("inc=artist-credits+recordings&fmt=json");

// The first HTTPS request would load the TLS backend (a Qt plugin and OpenSSL: about 10 ms of
// loading and relocating) inside the call that makes it, on the window's thread. It is loaded
// once, on a thread of its own, and a request waits for it there instead.
constexpr int kTlsLookAgainMs = 5;

bool TlsLoaded() {
#if QT_CONFIG(ssl)
  static const std::shared_future<void> loading = []() -> std::shared_future<void> {
    try {
      return std::async(std::launch::async, [] { (void)QSslConfiguration::defaultConfiguration(); })
          .share();
    } catch (const std::system_error&) {
      return {};  // no thread to spare: the request loads it itself
    }
  }();
  return !loading.valid() || loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
#else
  return true;
#endif
}

}  // namespace

NetworkDiscNames::NetworkDiscNames(NamesConfig config)
    : config_(std::move(config)), cache_(config_.cacheFolder, config_.cacheCapBytes) {
  wait_.setSingleShot(true);
  // A coarse timer may fire 5 % early: sooner than the service allows.
  wait_.setTimerType(Qt::PreciseTimer);
  connect(&wait_, &QTimer::timeout, this, &NetworkDiscNames::Send);
}

NetworkDiscNames::~NetworkDiscNames() {
  wait_.stop();
  get_.reset();
  network_.reset();
}

void NetworkDiscNames::DiscChanged(const CdToc& toc) {
  DiscIdentity disc;
  const bool known = !toc.tracks.empty() && DiscIdentifier::Compute(toc, disc);
  if (known && haveDisc_ && disc.id == disc_.id) return;
  // Whatever was under way belonged to the disc that left.
  wait_.stop();
  get_.reset();
  ++generation_;
  complained_ = false;
  tries_ = 0;
  entry_ = NamesCache::Entry();
  haveDisc_ = known;
  disc_ = disc;
  if (!known) return;

  const bool cached = cache_.Read(disc_.id, entry_);
  if (cached) Deliver();
  const bool fresh = cached && Now() - entry_.fetchedAt < config_.refreshAfterSeconds;
  if (fresh) {
    if (entry_.frontCover && entry_.names.coverFile.empty()) Ask(Step::Cover);
    return;
  }
  if (!cached) entry_ = NamesCache::Entry();
  Ask(Step::Lookup);
}

void NetworkDiscNames::Ask(Step step, int afterMs) {
  step_ = step;
  int delay = afterMs;
  if (step != Step::Cover && sinceLookup_.isValid()) {
    const qint64 left = config_.lookupGapMs - sinceLookup_.elapsed();
    if (left > delay) delay = static_cast<int>(left);
  }
  wait_.start(delay < 0 ? 0 : delay);
}

void NetworkDiscNames::Send() {
  if (!haveDisc_) return;
  const QUrl base = step_ == Step::Cover ? config_.coverArt : config_.musicBrainz;
  if (!NamesConfig::Usable(base)) return;
  QUrl url;
  HttpGet::Limits limits;
  limits.timeoutMs = config_.answerTimeoutMs;
  limits.maxRedirects = config_.maxRedirects;
  limits.maxBytes = config_.maxAnswerBytes;
  switch (step_) {
    case Step::Lookup:
      url = Under(base, "/discid/" + QString::fromStdString(disc_.id), kInclude);
      break;
    case Step::Fuzzy:
      url = Under(base, QStringLiteral("/discid/-"),
                  "toc=" + QString::fromStdString(disc_.toc) + "&cdstubs=no&" + kInclude);
      break;
    case Step::Cover:
      url = Under(base, "/release/" + QString::fromStdString(entry_.release) + "/front-250");
      limits.maxBytes = config_.maxCoverBytes;
      break;
  }
  if (url.scheme() == QLatin1String("https") && !TlsLoaded()) {
    wait_.start(kTlsLookAgainMs);
    return;
  }
  if (step_ != Step::Cover) sinceLookup_.start();
  if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
  get_ = std::make_unique<HttpGet>(*network_, url, config_.userAgent, limits,
                                   [this](const HttpGet::Result& r) { Answered(r); });
}

void NetworkDiscNames::Answered(const HttpGet::Result& result) {
  // The pace counts from the answer as well as from the send: a request slow to leave (the
  // first one sets up the connection) must not bring the next one closer at the service.
  if (step_ != Step::Cover) sinceLookup_.start();
  // The request object is done; it goes once its callback has returned.
  get_.release()->deleteLater();
  // With nothing more to ask, the connections and their buffers go too (after the request
  // object, which the event loop deletes first).
  QTimer::singleShot(0, this, [this] {
    if (!get_ && !wait_.isActive()) network_.reset();
  });
  using Outcome = HttpGet::Outcome;
  switch (result.outcome) {
    case Outcome::Ok:
    case Outcome::NotFound:
      if (step_ == Step::Cover)
        CoverAnswered(result);
      else
        LookupAnswered(result);
      return;
    case Outcome::Unavailable:
      if (step_ != Step::Cover && ++tries_ < config_.tries) {
        const int wait = result.retryAfterMs >= 0 ? result.retryAfterMs : 1000;
        if (wait <= config_.maxRetryWaitMs) {
          Ask(step_, wait);
          return;
        }
      }
      Complain("the service is busy (503)");
      return;
    case Outcome::Unreachable:
      return;  // no network: nothing to say
    case Outcome::TooLarge:
      Complain("the answer is too large");
      return;
    case Outcome::TimedOut:
      Complain("no answer in time");
      return;
    case Outcome::Failed:
      Complain(result.status ? "the service answered " + std::to_string(result.status)
                             : std::string("the transfer failed"));
      return;
  }
}

void NetworkDiscNames::LookupAnswered(const HttpGet::Result& result) {
  const bool fuzzy = step_ == Step::Fuzzy;
  if (result.outcome == HttpGet::Outcome::NotFound) {
    tries_ = 0;
    if (!fuzzy) Ask(Step::Fuzzy);  // after that, the database does not know the disc
    return;
  }
  MusicBrainzChoice choice;
  std::string why;
  switch (MusicBrainzAnswer::Choose(result.body, disc_.id, disc_.audioTracks, fuzzy, choice, why)) {
    case MusicBrainzAnswer::Outcome::Refused:
      Complain("refused the answer: " + why);
      return;
    case MusicBrainzAnswer::Outcome::NoMatch:
      return;
    case MusicBrainzAnswer::Outcome::Chosen:
      break;
  }
  // A cover already fetched for the same release stays.
  const bool sameRelease = choice.release == entry_.release;
  const std::string cover = sameRelease ? entry_.names.coverFile : std::string();
  entry_.names = choice.names;
  entry_.names.coverFile = cover;
  entry_.release = choice.release;
  entry_.frontCover =
      choice.frontCover && !QUuid::fromString(QString::fromStdString(choice.release)).isNull();
  entry_.fetchedAt = Now();
  cache_.Write(entry_);
  Deliver();
  if (entry_.frontCover && entry_.names.coverFile.empty()) Ask(Step::Cover);
}

void NetworkDiscNames::CoverAnswered(const HttpGet::Result& result) {
  if (result.outcome == HttpGet::Outcome::NotFound) return;
  const QByteArray format = DecodedFormat(result.body);
  if (format.isEmpty()) {
    Complain("the cover is not an image");
    return;
  }
  const QString suffix = format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format);
  const QString path = cache_.WriteCover(disc_.id, result.body, suffix);
  if (path.isEmpty()) return;
  entry_.names.coverFile = path.toStdString();
  cache_.Write(entry_);
  Deliver();
}

void NetworkDiscNames::Deliver() {
  QTimer::singleShot(0, this, [this, generation = generation_, names = entry_.names] {
    if (generation == generation_ && OnNames) OnNames(names);
  });
}

void NetworkDiscNames::Complain(const std::string& why) {
  if (complained_) return;
  complained_ = true;
  std::fprintf(stderr, "velmora: no names for disc %s: %s\n", disc_.id.c_str(), why.c_str());
}
