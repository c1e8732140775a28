// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <cstdio>
#include <functional>
#include <string>

class Mci;

// Reads commands for an Mci device from a file descriptor, one per line, as the lines arrive,
// and writes one line per command: the reply (empty when there is none) or "error N: TEXT".
// Output is flushed after every line. Reading is driven by a QSocketNotifier, so the event loop
// (and playback on its own thread) goes on between lines. At the end of the input a last
// unterminated line still counts, and then onEnd runs.
// Contract: UI thread; the Mci, the output and the descriptor outlive the shell.
class MciCommandShell : public QObject {
 public:
  MciCommandShell(Mci& mci, int inputFd, std::FILE* output, std::function<void()> onEnd);

  // Runs one command line (without its newline) and writes its line of output.
  void RunLine(std::string line);

 private:
  void ReadAvailable();
  void Finish();

  Mci& mci_;
  int fd_;
  std::FILE* out_;
  std::function<void()> onEnd_;
  QSocketNotifier notifier_;
  std::string pending_;
  bool finished_ = false;
};
