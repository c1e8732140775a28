// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under a private X server with a window manager (see CMakeLists.txt): checks that the
// skip-taskbar state reaches the window, before and after mapping and across hide and show.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/vcl/NativeWindow.h"

namespace {

xcb_connection_t* conn() {
  return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name) {
  auto* r = xcb_intern_atom_reply(
      conn(), xcb_intern_atom(conn(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

std::vector<xcb_atom_t> atomsOf(xcb_window_t w, const char* property) {
  std::vector<xcb_atom_t> out;
  auto* r = xcb_get_property_reply(
      conn(), xcb_get_property(conn(), 0, w, atom(property), XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (r && r->format == 32) {
    const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

bool skipsTaskbar(QWidget& w) {
  const auto states = atomsOf(static_cast<xcb_window_t>(w.winId()), "_NET_WM_STATE");
  auto has = [&](const char* n) {
    return std::find(states.begin(), states.end(), atom(n)) != states.end();
  };
  return has("_NET_WM_STATE_SKIP_TASKBAR") && has("_NET_WM_STATE_SKIP_PAGER");
}

// The window manager announces itself on the root window once it runs.
bool windowManagerRunning() {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn())).data->root;
  auto* r = xcb_get_property_reply(
      conn(),
      xcb_get_property(conn(), 0, root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  const bool running = r && xcb_get_property_value_length(r) == 4;
  std::free(r);
  return running;
}

class X11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NativeWindow::IsX11()) GTEST_SKIP() << "not on X11";
    ASSERT_TRUE(QTest::qWaitFor(windowManagerRunning, 10000)) << "no window manager";
    ASSERT_TRUE(windowManagerSettled());
  }

  // A window mapped while the window manager is still starting may never be shown; wait
  // until one is.
  static bool windowManagerSettled() {
    static bool settled = false;
    for (int attempt = 0; !settled && attempt < 10; ++attempt) {
      QWidget probe;
      probe.resize(10, 10);
      probe.show();
      settled = QTest::qWaitForWindowExposed(&probe, 1000);
    }
    return settled;
  }
};

TEST_F(X11, StateSetBeforeTheFirstShowStays) {
  QWidget w;
  w.resize(50, 40);
  NativeWindow::SetSkipTaskbar(&w);
  EXPECT_TRUE(skipsTaskbar(w));
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_TRUE(QTest::qWaitFor([&] { return skipsTaskbar(w); }, 5000));
}

TEST_F(X11, MappedWindowAsksTheWindowManager) {
  QWidget w;
  w.resize(50, 40);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_FALSE(skipsTaskbar(w));
  NativeWindow::SetSkipTaskbar(&w);
  EXPECT_TRUE(QTest::qWaitFor([&] { return skipsTaskbar(w); }, 5000));
}

TEST_F(X11, StateComesBackAfterHideAndShow) {
  QWidget w;
  w.resize(50, 40);
  NativeWindow::SetSkipTaskbar(&w);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.hide();
  // Withdrawing lets the window manager drop the state (when it does, it does so quickly);
  // the next show writes it again.
  (void)QTest::qWaitFor([&] { return !skipsTaskbar(w); }, 1000);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_TRUE(QTest::qWaitFor([&] { return skipsTaskbar(w); }, 5000));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
