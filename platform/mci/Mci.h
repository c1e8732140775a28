// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// The string-command device interface. One call sends one command; queries write their reply,
// cut to replySize with its terminating zero, into reply (which may be null when replySize is 0).
// Returns 0 on success, else an error code that errorString turns into text.
// Contract: called on the UI thread only; a call never waits on the drive for more than one
// short query.
class Mci {
 public:
  virtual ~Mci() = default;
  virtual unsigned sendString(const char* command, char* reply, std::size_t replySize) = 0;
  // Writes the text for code (cut to size with its zero); false for an unknown code.
  virtual bool errorString(unsigned code, char* text, std::size_t size) = 0;
};
