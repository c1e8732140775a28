// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/cd/CdFixture.h"

// The poll timer needs an application object; no test may open a real box.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  SetMessageBoxHook(FailingBoxHook());
  return RUN_ALL_TESTS();
}
