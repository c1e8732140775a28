// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/names/PluginLoads.h"

// The lookup and the test's own server run on the event loop of this thread; the cover is
// decoded with Qt's image readers.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before the application loads its first plugin.
  PluginLoads::Watch();
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
