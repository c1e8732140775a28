// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/NetworkDiscNames.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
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
// A handler put in front of the program's once, for good, drops what the decoders say on a
// thread while it decodes a cover and passes everything else on; it is never swapped back and
// forth, so no other thread's message can fall between two handlers.
thread_local bool tDecodingCover = false;
std::atomic<QtMessageHandler> gNextHandler{nullptr};

// What the image readers say: their own categories, and plain qWarning.
bool FromTheDecoders(const QMessageLogContext& context) {
  const char* category = context.category ? context.category : "default";
  return std::strcmp(category, "default") == 0 || std::strncmp(category, "qt.gui.imageio", 14) == 0;
}

void CoverDecoderMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (tDecodingCover && type != QtFatalMsg && FromTheDecoders(context)) return;
  if (const QtMessageHandler next = gNextHandler.load()) next(type, context, text);
}

void HoldBackDecoderMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Stored before ours is in place, so ours never runs without it.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    gNextHandler.store(current);
    qInstallMessageHandler(CoverDecoderMessages);
  });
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

struct DecodedCover {
  enum class Verdict { Image, NotAnImage, TooLarge };
  Verdict verdict = Verdict::NotAnImage;
  QByteArray format;  // "png", "jpeg"
  QSize size;         // as the image's header gives it, when it does
};

// Runs on a worker. A cover over maxPixels is refused by its header, before any pixel is
// decoded; the allocation limit holds one whose header does not tell its size to the same
// budget (4 bytes a pixel).
DecodedCover DecodeCover(const QByteArray& bytes, std::int64_t maxPixels) {
  DecodedCover d;
  if (!PngHoldsTogether(bytes)) return d;
  tDecodingCover = true;
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(static_cast<int>(std::min<std::int64_t>(
      (maxPixels * 4 + (1 << 20) - 1) >> 20, std::numeric_limits<int>::max())));
  d.format = reader.format();
  d.size = reader.size();
  QImage image;
  if (d.format.isEmpty()) {
    d.verdict = DecodedCover::Verdict::NotAnImage;
  } else if (d.size.isValid() && std::int64_t{d.size.width()} * d.size.height() > maxPixels) {
    d.verdict = DecodedCover::Verdict::TooLarge;
  } else if (reader.read(&image) && !image.isNull()) {
    d.verdict = DecodedCover::Verdict::Image;
  } else {
    d.verdict = DecodedCover::Verdict::NotAnImage;
  }
  tDecodingCover = false;
  return d;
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

// A cover handed to the decoding thread: its input is written before the thread starts, its
// result before done is set; nothing is shared with the UI thread's copy of the bytes.
struct NetworkDiscNames::CoverJob {
  QByteArray bytes;
  std::int64_t maxPixels = 0;
  DecodedCover decoded;
  std::atomic<bool> done{false};
};

NetworkDiscNames::NetworkDiscNames(NamesConfig config)
    : config_(std::move(config)), cache_(config_.cacheFolder, config_.cacheCapBytes) {
  wait_.setSingleShot(true);
  // A coarse timer may fire 5 % early: sooner than the service allows.
  wait_.setTimerType(Qt::PreciseTimer);
  connect(&wait_, &QTimer::timeout, this, &NetworkDiscNames::Send);
  coverPoll_.setInterval(5);
  connect(&coverPoll_, &QTimer::timeout, this, &NetworkDiscNames::PollCover);
}

NetworkDiscNames::~NetworkDiscNames() {
  wait_.stop();
  get_.reset();
  coverPoll_.stop();
  // A decoding under way is bounded by the pixel budget: waited for, never left running.
  if (decoder_.joinable()) decoder_.join();
  network_.reset();
}

void NetworkDiscNames::DiscChanged(const CdToc& toc) {
  DiscIdentity disc;
  const bool known = !toc.tracks.empty() && DiscIdentifier::Compute(toc, disc);
  if (known && haveDisc_ && disc.id == disc_.id) return;
  // Whatever was under way belonged to the disc that left.
  wait_.stop();
  get_.reset();
  coverWanted_ = false;  // a decoding under way finishes unheard
  ++generation_;
  complained_ = false;
  tries_ = 0;
  entry_ = NamesCache::Entry();
  haveDisc_ = known;
  disc_ = disc;
  if (!known) return;

  const bool cached = cache_.Read(disc_.id, entry_);
  if (cached && entry_.unknown) {
    // Nobody knew the disc a short while ago; asking at every insertion and launch would
    // only cost the service two requests each time.
    if (Now() - entry_.fetchedAt < config_.unknownAskAgainSeconds) return;
    entry_ = NamesCache::Entry();
    Ask(Step::Lookup);
    return;
  }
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
    case Outcome::Unavailable: {
      const qint64 wait = result.retryAfterMs >= 0 ? result.retryAfterMs : 1000;
      if (step_ != Step::Cover && wait > config_.maxRetryWaitMs) {
        Complain("the service is busy and asks to wait " + std::to_string(wait / 1000) +
                 " s, longer than " + std::to_string(config_.maxRetryWaitMs / 1000) +
                 " s; asked again when the disc is inserted again");
        return;
      }
      if (step_ != Step::Cover && ++tries_ < config_.tries) {
        Ask(step_, static_cast<int>(wait));
        return;
      }
      Complain("the service is busy (503)");
      return;
    }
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
    if (fuzzy)
      RememberUnknown();
    else
      Ask(Step::Fuzzy);
    return;
  }
  MusicBrainzChoice choice;
  std::string why;
  switch (MusicBrainzAnswer::Choose(result.body, disc_.id, disc_.audioTracks, fuzzy, choice, why)) {
    case MusicBrainzAnswer::Outcome::Refused:
      Complain("refused the answer: " + why);
      return;
    case MusicBrainzAnswer::Outcome::NoMatch:
      RememberUnknown();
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
  entry_.frontCover = choice.frontCover;
  entry_.fetchedAt = Now();
  cache_.Write(entry_);
  Deliver();
  if (entry_.frontCover && entry_.names.coverFile.empty()) Ask(Step::Cover);
}

void NetworkDiscNames::CoverAnswered(const HttpGet::Result& result) {
  if (result.outcome == HttpGet::Outcome::NotFound) return;
  HoldBackDecoderMessages();
  // Another disc's decoding is done or nearly (it is bounded): it goes first.
  if (decoder_.joinable()) decoder_.join();
  coverJob_ = std::make_unique<CoverJob>();
  coverJob_->bytes = QByteArray(result.body.constData(), result.body.size());  // shares nothing
  coverJob_->maxPixels = config_.maxCoverPixels;
  coverBytes_ = result.body;
  CoverJob* job = coverJob_.get();
  try {
    decoder_ = std::thread([job] {
      job->decoded = DecodeCover(job->bytes, job->maxPixels);
      job->done.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    coverJob_.reset();
    Complain("no thread to decode the cover on");
    return;
  }
  coverWanted_ = true;
  coverPoll_.start();
}

void NetworkDiscNames::PollCover() {
  if (!coverJob_ || !coverJob_->done.load(std::memory_order_acquire)) return;
  coverPoll_.stop();
  decoder_.join();
  const DecodedCover d = std::move(coverJob_->decoded);
  coverJob_.reset();
  const QByteArray bytes = std::move(coverBytes_);
  coverBytes_.clear();
  if (!coverWanted_) return;  // a cover of a disc that has left
  coverWanted_ = false;
  using Verdict = DecodedCover::Verdict;
  if (d.verdict == Verdict::TooLarge) {
    Complain("the cover is " + std::to_string(d.size.width()) + " x " +
             std::to_string(d.size.height()) + " pixels, more than the " +
             std::to_string(config_.maxCoverPixels) + " it may have");
    return;
  }
  if (d.verdict == Verdict::NotAnImage) {
    Complain("the cover is not an image");
    return;
  }
  const QString suffix = d.format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(d.format);
  const QString path = cache_.WriteCover(disc_.id, bytes, suffix);
  if (path.isEmpty()) return;
  entry_.names.coverFile = path.toStdString();
  cache_.Write(entry_);
  Deliver();
}

void NetworkDiscNames::RememberUnknown() {
  // A disc with names from an older entry keeps them, and is asked about again next time.
  if (!entry_.release.empty() || !entry_.names.tracks.empty()) return;
  entry_ = NamesCache::Entry();
  entry_.names.discId = disc_.id;
  entry_.unknown = true;
  entry_.fetchedAt = Now();
  cache_.Write(entry_);
}

void NetworkDiscNames::Deliver() {
  QTimer::singleShot(0, this, [this, generation = generation_, names = entry_.names] {
    if (generation == generation_ && OnNames) OnNames(names);
  });
}

void NetworkDiscNames::Complain(const std::string& why) {
  if (complained_) return;
  complained_ = true;
  // Past the names, only the cover is missing: the names stay shown.
  const char* what = step_ == Step::Cover ? "cover" : "names";
  std::fprintf(stderr, "velmora: no %s for disc %s: %s\n", what, disc_.id.c_str(), why.c_str());
}
