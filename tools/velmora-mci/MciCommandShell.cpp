// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/velmora-mci/MciCommandShell.h"

#include <unistd.h>

#include <cerrno>

#include "platform/mci/Mci.h"

namespace {
// Collects whatever bytes the descriptor has in pending_, cuts them into lines and sends each
// through RunLine to the device. ReadAvailable runs once per notifier signal and leaves an
// unfinished line for the next one. End of input or a read error leads to Finish, which runs what
// is left and calls onEnd_.
constexpr std::size_t kMaxPending = 4096;
}  // namespace

MciCommandShell::MciCommandShell(Mci& mci, int inputFd, std::FILE* output,
                                 std::function<void()> onEnd)
    : mci_(mci),
      fd_(inputFd),
      out_(output),
      onEnd_(std::move(onEnd)),
      notifier_(inputFd, QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this] { ReadAvailable(); });
}

void MciCommandShell::RunLine(std::string line) {
  // Input with CRLF line ends leaves a '\r' that is not part of the command.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  char reply[256];
  const unsigned code = mci_.sendString(line.c_str(), reply, sizeof reply);
  if (code == 0) {
    std::fprintf(out_, "%s\n", reply);
  } else {
    char text[256];
    if (!mci_.errorString(code, text, sizeof text)) text[0] = '\0';
    std::fprintf(out_, "error %u: %s\n", code, text);
  }
  std::fflush(out_);
}

void MciCommandShell::ReadAvailable() {
  // Keeps a late signal from reading again after Finish.
  if (finished_) return;
  char buffer[4096];
  ssize_t n;
  do {
    n = ::read(fd_, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  // Nothing to read yet is not the end; the next signal tries again.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    Finish();
    return;
  }
  pending_.append(buffer, static_cast<std::size_t>(n));
  std::size_t start = 0;
  // After "pla" and then "y\nst", this runs "play" and keeps "st".
  for (std::size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1) {
    RunLine(pending_.substr(start, nl - start));
  }
  pending_.erase(0, start);
  // A line without end cannot grow without bound: what is kept is already too long a command.
  if (pending_.size() > kMaxPending) pending_.resize(kMaxPending);
}

void MciCommandShell::Finish() {
  finished_ = true;
  notifier_.setEnabled(false);
  if (!pending_.empty()) RunLine(std::move(pending_));
  // A moved-from string has unspecified contents, so it is emptied explicitly.
  pending_.clear();
  if (onEnd_) onEnd_();
}
