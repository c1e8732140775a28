// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/names/LocalHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Serves canned HTTP replies on the loopback interface. Each new connection goes to Serve, which
// gathers bytes until the headers are complete, records the request and calls Answer, which picks
// the path's next reply and sends it after its delay. Everything runs from Qt signals and timers,
// so a test on the same thread must keep the event loop going to get an answer.
QByteArray Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 404:
      return "Not Found";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  // Port 0 lets the system pick a free port, which Base then reports.
  server_.listen(QHostAddress::LocalHost, 0);
  clock_.start();
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(socket);
  });
}

QString LocalHttpServer::Base() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void LocalHttpServer::On(const QByteArray& path, std::vector<Reply> replies) {
  routes_[path] = std::move(replies);
  // Setting a path again starts over from its first reply.
  used_[path] = 0;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::RequestsTo(const QByteArray& path) const {
  std::vector<Request> out;
  for (const Request& r : requests)
    if (r.path == path) out.push_back(r);
  return out;
}

void LocalHttpServer::Serve(QTcpSocket* socket) {
  socket->setParent(this);
  auto* buffer = new QByteArray;
  // The buffer must last over several readyRead signals, so it is freed together with its socket.
  connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
    *buffer += socket->readAll();
    const qsizetype end = buffer->indexOf("\r\n\r\n");
    // Headers may come in pieces; what has arrived stays in the buffer until the blank line.
    if (end < 0) return;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    buffer->clear();
    // "GET /a?b=1 HTTP/1.1" gives the target "/a?b=1", then path "/a" and query "b=1". value()
    // gives an empty target for a line without one instead of reading out of range.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QByteArray target = first.value(1);
    Request r;
    const qsizetype question = target.indexOf('?');
    r.path = question < 0 ? target : target.left(question);
    r.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (const QByteArray& line : lines) {
      // Matches in lower case but cuts the 11 characters of the header name from the line as sent,
      // so the value keeps its case.
      if (line.toLower().startsWith("user-agent:")) r.userAgent = line.mid(11).trimmed();
    }
    r.atMs = clock_.elapsed();
    // Recorded before answering, so tests also see requests whose reply is late or does not come.
    requests.push_back(r);
    Answer(socket, r.path);
  });
}

void LocalHttpServer::Answer(QTcpSocket* socket, const QByteArray& path) {
  Reply reply;
  reply.status = 404;
  auto route = routes_.find(path);
  if (route != routes_.end() && !route->empty()) {
    std::size_t& used = used_[path];
    // With two replies, the first request gets index 0 and all later ones index 1.
    reply = (*route)[std::min(used, route->size() - 1)];
    ++used;
  }
  if (reply.hang) return;
  // The client may hang up during the delay and the socket be deleted; the pointer is then null
  // and nothing is written.
  QPointer<QTcpSocket> alive(socket);
  QTimer::singleShot(reply.delayMs, this, [alive, reply] {
    if (!alive) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + Reason(reply.status) +
                      "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                      "\r\nConnection: close\r\n";
    for (const auto& h : reply.headers) head += h.first + ": " + h.second + "\r\n";
    alive->write(head + "\r\n" + reply.body);
    // Closes only after the pending bytes are written.
    alive->disconnectFromHost();
  });
}
