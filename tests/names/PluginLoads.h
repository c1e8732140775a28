// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <Qt>
#include <vector>

// Which threads Qt's library loader loads plugins on, over the whole test program, by the
// loader's own debug messages (kept off stderr). Watch runs from main before any test, so a
// plugin that an earlier test loaded is on the record too.
class PluginLoads {
 public:
  static void Watch();
  // The threads that loaded a library whose path holds folder ("/tls/"), in order.
  static std::vector<Qt::HANDLE> Threads(const QString& folder);
};
