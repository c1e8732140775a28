// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/desktop/PrivateBus.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

// Starts a dbus-daemon as a child process and reads the address it prints through a pipe; an empty
// address means that no bus came up. Connect opens named connections to that address, and the
// destructor closes them before it ends the daemon and reaps it.
PrivateBus::PrivateBus() {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 3);
    close(out[0]);
    if (out[1] != 3) close(out[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=3",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent's write end must go, or a child that exits early would never give the read loop its
  // end of file.
  close(out[1]);
  if (pid_ < 0) {
    close(out[0]);
    return;
  }
  char line[512] = {};
  std::size_t n = 0;
  while (n < sizeof line - 1) {
    const ssize_t got = read(out[0], line + n, sizeof line - 1 - n);
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
    if (std::memchr(line, '\n', n)) break;
  }
  close(out[0]);
  address_ = QString::fromLocal8Bit(line).trimmed();
}

PrivateBus::~PrivateBus() {
  for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

QDBusConnection PrivateBus::Connect(const QString& name) {
  names_.append(name);
  return QDBusConnection::connectToBus(address_, name);
}
