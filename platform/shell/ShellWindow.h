// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// A window message as the shell delivers it.
struct TMessage {
  unsigned Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

// What a notification record names as its window: the receiver of the callback message.
// Contract: the shell calls Dispatch on the UI thread from the event loop, never from inside
// NotifyIcon; after NIM_DELETE for the last icon of a window nothing more is delivered to it.
class ShellWindow {
 public:
  virtual ~ShellWindow() = default;
  virtual void Dispatch(TMessage& message) = 0;
};
