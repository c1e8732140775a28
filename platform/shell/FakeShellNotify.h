// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "platform/shell/ShellNotify.h"

// Records every command with a copy of its record, and delivers callback messages on demand.
class FakeShellNotify : public ShellNotify {
 public:
  struct Call {
    unsigned message;
    NOTIFYICONDATA data;
  };

  bool NotifyIcon(unsigned message, const NOTIFYICONDATA& data) override;
  bool Available() const override { return available; }

  // Sends the callback message of the last added icon to its window, as the shell would
  // after the mouse message happened over the icon. False when no icon is shown.
  bool Inject(unsigned mouseMessage);
  bool Shown() const { return shown_; }
  const NOTIFYICONDATA& Current() const { return current_; }

  std::vector<Call> calls;
  bool available = true;

 private:
  NOTIFYICONDATA current_;
  bool shown_ = false;
};
