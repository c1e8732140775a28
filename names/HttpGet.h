// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One GET with the limits the names need: a whole answer within a time, at most so many
// bytes (an announced or a received excess ends the transfer at once), at most so many
// redirects and none to a less safe scheme.
// Contract: UI thread. The callback runs once, from the event loop; destroying the object
// first aborts the request and the callback never runs.
class HttpGet : public QObject {
 public:
  enum class Outcome {
    Ok,           // status 200, body complete
    NotFound,     // 404
    Unavailable,  // 503; retryAfterMs says when to ask again (-1: not said)
    Unreachable,  // no connection could be made: no network, no such host, nothing listening
    Failed,       // anything else: another status, a broken transfer, a redirect loop
    TooLarge,
    TimedOut,
  };
  struct Result {
    Outcome outcome = Outcome::Failed;
    int status = 0;
    qint64 retryAfterMs = -1;  // a wait too long for the type reads as the longest there is
    QByteArray body;
  };
  struct Limits {
    int timeoutMs = 10000;
    qint64 maxBytes = 4 << 20;
    int maxRedirects = 5;
  };

  HttpGet(QNetworkAccessManager& network, const QUrl& url, const QString& userAgent,
          const Limits& limits, std::function<void(const Result&)> done);
  ~HttpGet() override;

 private:
  void Finish(Result result);
  void Check();

  QPointer<QNetworkReply> reply_;
  QTimer deadline_;
  qint64 maxBytes_;
  QByteArray body_;
  std::function<void(const Result&)> done_;
};
