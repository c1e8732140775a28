// SPDX-License-Identifier: GPL-3.0-or-later
// Who hears that the program is about to wait on a box, and when the waiting counts as open.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/MessageBox.h"
#include "platform/vcl/ModalScope.h"

namespace {

// Drives ModalScope with recording watchers: a scope tells them as it is constructed, before it
// counts as open, and Open() goes back to false once the outermost scope ends. The last test goes
// through ShowMessageBox, with a hook standing in for the real box.
TEST(ModalScope, WatchersHearBeforeTheScopeOpensAndScopesNest) {
  std::vector<std::string> heard;
  ModalScope::Watcher first([&] { heard.push_back(ModalScope::Open() ? "first open" : "first"); });
  ModalScope::Watcher second([&] { heard.push_back("second"); });
  EXPECT_FALSE(ModalScope::Open());
  {
    const ModalScope outer;
    EXPECT_TRUE(ModalScope::Open());
    {
      const ModalScope inner;  // a box over a box
      EXPECT_TRUE(ModalScope::Open());
    }
    EXPECT_TRUE(ModalScope::Open());
  }
  EXPECT_FALSE(ModalScope::Open());
  // The outer scope is announced while Open() is still false, hence "first"; the inner one while
  // the outer is open, hence "first open".
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first open", "second"}));
}

TEST(ModalScope, AWatcherEndedWhileTheOthersAreToldIsNotCalled) {
  int told = 0;
  std::unique_ptr<ModalScope::Watcher> later;
  // Registered first, so told first: it destroys the later watcher in the middle of the round.
  const ModalScope::Watcher ender([&] { later.reset(); });
  later = std::make_unique<ModalScope::Watcher>([&] { ++told; });
  { const ModalScope once; }
  EXPECT_EQ(told, 0);
  EXPECT_FALSE(later);
}

TEST(ModalScope, AMessageBoxIsOpenWhileItIsShown) {
  bool openInside = false;
  int heard = 0;
  ModalScope::Watcher watcher([&] { ++heard; });
  SetMessageBoxHook([&](const std::string&, const std::string&, unsigned) {
    openInside = ModalScope::Open();
    return IDOK;
  });
  EXPECT_EQ(ShowMessageBox("text", "caption", MB_OK), IDOK);
  SetMessageBoxHook({});
  EXPECT_TRUE(openInside);
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(ModalScope::Open());
}

}  // namespace
