// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/HttpGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <limits>

namespace {

// Retry-After in seconds (the service's form); an HTTP date is not worth the parse here. Any
// run of digits is a wait, however long: one past what a qint64 of milliseconds holds is the
// longest wait there is, never a short one.
qint64 RetryAfterMs(const QNetworkReply& reply) {
  const QByteArray text = reply.rawHeader("Retry-After").trimmed();
  if (text.isEmpty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  constexpr qint64 kLongestSeconds = std::numeric_limits<qint64>::max() / 1000;
  bool ok = false;
  const qint64 seconds = text.toLongLong(&ok);
  return ok && seconds <= kLongestSeconds ? seconds * 1000 : kLongestSeconds * 1000;
}

// Asked only when no HTTP status arrived. Errors outside this list end as Failed.
bool Unreachable(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return true;
    default:
      return false;
  }
}

}  // namespace

HttpGet::HttpGet(QNetworkAccessManager& network, const QUrl& url, const QString& userAgent,
                 const Limits& limits, std::function<void(const Result&)> done)
    : maxBytes_(limits.maxBytes), done_(std::move(done)) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
  request.setRawHeader("Accept", "application/json, image/*;q=0.9");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(limits.maxRedirects);
  // Compressed bodies would be counted before inflating; ask for them as they are.
  request.setRawHeader("Accept-Encoding", "identity");
  reply_ = network.get(request);
  // Zero means no limit in Qt's own buffer; Check empties it on every signal and does the counting
  // against maxBytes_.
  reply_->setReadBufferSize(0);
  // Headers arrive before the body, so an announced length over the limit ends the transfer before
  // the body is collected.
  connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpGet::Check);
  connect(reply_, &QNetworkReply::readyRead, this, &HttpGet::Check);
  connect(reply_, &QNetworkReply::finished, this, [this] {
    Check();
    if (!reply_) return;
    Result r;
    // Without a response the attribute is invalid and converts to 0, which the Unreachable branch
    // relies on.
    r.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.retryAfterMs = RetryAfterMs(*reply_);
    const QNetworkReply::NetworkError e = reply_->error();
    // Both conditions are needed: a connection that breaks after a 200 header still has status
    // 200, and its partial body must not pass as complete. For 404 and 503 Qt reports an error as
    // well, so those are told apart by status alone.
    if (r.status == 200 && e == QNetworkReply::NoError) {
      r.outcome = Outcome::Ok;
      r.body = std::move(body_);
    } else if (r.status == 404) {
      r.outcome = Outcome::NotFound;
    } else if (r.status == 503) {
      r.outcome = Outcome::Unavailable;
    } else if (r.status == 0 && Unreachable(e)) {
      r.outcome = Outcome::Unreachable;
    }
    Finish(std::move(r));
  });
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] {
    Result r;
    r.outcome = Outcome::TimedOut;
    Finish(std::move(r));
  });
  // Started once and never restarted by progress, so it limits the whole transfer, redirects
  // included; a server sending a trickle of bytes cannot extend it.
  deadline_.start(limits.timeoutMs);
}

HttpGet::~HttpGet() {
  done_ = nullptr;
  if (reply_) {
    // Disconnect before abort: abort emits finished, which would otherwise run the handler during
    // destruction.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
}

void HttpGet::Check() {
  if (!reply_) return;
  // A missing length counts as 0, leaving the decision to the bytes received. With a limit of
  // 4194304, a body of exactly that size passes and one byte more is TooLarge.
  const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
  const qint64 length = announced.isValid() ? announced.toLongLong() : 0;
  body_ += reply_->readAll();
  if (length > maxBytes_ || body_.size() > maxBytes_) {
    Result r;
    r.outcome = Outcome::TooLarge;
    Finish(std::move(r));
  }
}

void HttpGet::Finish(Result result) {
  deadline_.stop();
  if (reply_) {
    // Same order as in the destructor: abort emits finished, which would enter this method again.
    // The reply may be the sender of the signal being handled, hence deleteLater instead of
    // delete.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
    reply_ = nullptr;
  }
  body_.clear();
  // The callback may destroy this object: nothing of it is touched afterwards.
  if (auto done = std::move(done_)) done(result);
}
