// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the tests: each path answers with its replies in
// turn (the last one again once they are used up), a path without replies with 404. One
// request per connection. Every request is recorded with the time it arrived.
class LocalHttpServer : public QObject {
 public:
  struct Reply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool hang = false;  // read the request, then never answer
  };
  struct Request {
    QByteArray path;
    QByteArray query;
    QByteArray userAgent;
    qint64 atMs = 0;  // since the server started
  };

  LocalHttpServer();
  // "http://127.0.0.1:<port>"
  QString Base() const;
  void On(const QByteArray& path, std::vector<Reply> replies);
  std::vector<Request> RequestsTo(const QByteArray& path) const;

  std::vector<Request> requests;

 private:
  void Serve(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const QByteArray& path);

  QTcpServer server_;
  QElapsedTimer clock_;
  QMap<QByteArray, std::vector<Reply>> routes_;
  QMap<QByteArray, std::size_t> used_;
};
