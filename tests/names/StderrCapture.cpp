// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/names/StderrCapture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Puts an unlinked temporary file in place of descriptor 2, so output that bypasses the C++
// streams is caught too, and restores the old descriptor on destruction.
StderrCapture::StderrCapture() {
  char name[] = "/tmp/velmora-stderr-XXXXXX";
  file_ = mkstemp(name);
  if (file_ < 0) return;
  unlink(name);
  std::fflush(stderr);
  saved_ = dup(2);
  dup2(file_, 2);
}

StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, 2);
    close(saved_);
  }
  if (file_ >= 0) close(file_);
}

std::string StderrCapture::Text() const {
  std::fflush(stderr);
  std::string text;
  if (file_ < 0) return text;
  char buffer[4096];
  off_t at = 0;
  ssize_t n;
  // Reading at an explicit offset leaves the shared write position alone, so Text can be called
  // while output continues.
  while ((n = pread(file_, buffer, sizeof buffer, at)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return text;
}

int StderrCapture::Lines() const {
  int lines = 0;
  for (const char c : Text()) lines += c == '\n';
  return lines;
}
