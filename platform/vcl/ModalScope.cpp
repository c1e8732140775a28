// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/ModalScope.h"

#include <algorithm>
#include <vector>

namespace {

// Counts the modal scopes now open and calls the registered watchers before the count rises. The
// count and the list are function-local statics, so they exist as soon as something first asks for
// them.
int& depth() {
  static int open = 0;
  return open;
}

std::vector<ModalScope::Watcher*>& watchers() {
  static std::vector<ModalScope::Watcher*> list;
  return list;
}

}  // namespace

ModalScope::ModalScope() {
  // A copy: a watcher may end another (or itself) while it is told.
  const std::vector<Watcher*> told = watchers();
  // The live list is searched before each call, so a watcher destroyed by an earlier callback is
  // skipped without touching its pointer.
  for (Watcher* w : told)
    if (std::find(watchers().begin(), watchers().end(), w) != watchers().end() && w->beforeOpening_)
      w->beforeOpening_();
  ++depth();
}

ModalScope::~ModalScope() {
  --depth();
}

bool ModalScope::Open() {
  return depth() > 0;
}

ModalScope::Watcher::Watcher(std::function<void()> beforeOpening)
    : beforeOpening_(std::move(beforeOpening)) {
  watchers().push_back(this);
}

ModalScope::Watcher::~Watcher() {
  auto& list = watchers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
