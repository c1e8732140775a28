// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Whether the program is waiting on one of its own boxes or modal windows, and who hears of it
// before the wait begins. A message box and a modal window's loop each open a scope for as
// long as they run. What answers the outside world (the session bus) must not keep a caller
// waiting for the user: it refuses while a scope is open, and answers a call under way when
// a scope is about to open.
//
// Contract: UI thread only. Scopes nest; watchers are called in the order they were made,
// before the scope counts as open, and must not open a scope themselves.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

  // A box or modal window of the program is open.
  static bool Open();

  // Hears of every scope about to open, while it lives.
  class Watcher {
   public:
    explicit Watcher(std::function<void()> beforeOpening);
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

   private:
    friend class ModalScope;
    std::function<void()> beforeOpening_;
  };
};
