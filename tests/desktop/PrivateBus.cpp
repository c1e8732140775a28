// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/desktop/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/InstalledTools.h"

namespace {

// A daemon that has not printed its address by then will not: it is hung.
constexpr auto kStartLimit = std::chrono::seconds(5);

}  // namespace

// Starts a dbus-daemon as a child process and learns its address from a pipe; address_ is what
// marks the bus as running, and why_ says why it is not. Connect opens named connections to that
// address and notes the names, which the destructor closes before it ends the daemon.
PrivateBus::PrivateBus() {
  installed_ = InstalledTools::OnPath("dbus-daemon");
  if (!installed_) {
    why_ = "dbus-daemon is not installed";
    return;
  }
  Start();
}

void PrivateBus::Start() {
  int out[2];
  if (pipe(out) != 0) {
    why_ = std::string("no pipe for dbus-daemon's address: ") + std::strerror(errno);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 3);
    close(out[0]);
    if (out[1] != 3) close(out[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=3",
           static_cast<char*>(nullptr));
    // Reached only if execlp failed. _exit leaves out the exit handlers and buffered output copied
    // from the parent; 127 then shows up in why_ as the exit status.
    _exit(127);
  }
  // The parent must drop its write end, or read would never see the end of the pipe when the
  // daemon dies.
  close(out[1]);
  if (pid_ < 0) {
    why_ = std::string("cannot fork dbus-daemon: ") + std::strerror(errno);
    close(out[0]);
    return;
  }
  char line[512] = {};
  std::size_t n = 0;
  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  bool timedOut = false;
  while (n < sizeof line - 1 && !std::memchr(line, '\n', n)) {
    // Worked out anew on each round, so short reads and interrupted calls do not stretch the total
    // wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = true;
      break;
    }
    const ssize_t got = read(out[0], line + n, sizeof line - 1 - n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
  }
  close(out[0]);
  address_ = QString::fromLocal8Bit(line).trimmed();
  if (Running()) return;
  // Installed but not up: say how it ended (or that it hung, and end it).
  int status = 0;
  pid_t ended = 0;
  // A daemon that closed the pipe gets up to 100 times 10 ms to end by itself, so its own exit
  // status can be reported. One that timed out is killed at once.
  for (int i = 0; i < 100 && !timedOut && (ended = waitpid(pid_, &status, WNOHANG)) == 0; ++i)
    usleep(10000);
  if (ended != pid_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    why_ = "dbus-daemon printed no address within 5 s";
  } else {
    why_ = "dbus-daemon ended without printing an address (" +
           (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status))) +
           ")";
  }
  // The child has been reaped and its PID may be given to another process, so the destructor must
  // not signal it.
  pid_ = -1;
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
