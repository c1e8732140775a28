// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Collects what the process writes to stderr while it lives (into a temporary file).
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  // What was written so far.
  std::string Text() const;
  int Lines() const;

 private:
  int saved_ = -1;
  int file_ = -1;
};
