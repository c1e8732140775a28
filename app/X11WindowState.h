#pragma once

class QWidget;

// Window-manager state that Qt does not offer: whether a top-level window has a taskbar
// button (_NET_WM_STATE_SKIP_TASKBAR). On platforms other than X11 this does nothing.
class X11WindowState {
 public:
  // Before the window is mapped, the state goes into its _NET_WM_STATE property (which Qt
  // keeps when it maps the window); once mapped, the window manager is asked to change it.
  static void SetSkipTaskbar(QWidget* window, bool skip);
  // Whether the window's property holds the state now (for tests under a real X server).
  static bool SkipsTaskbar(QWidget* window);
};
