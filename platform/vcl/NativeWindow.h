#pragma once

class QWidget;

// Window-manager requests Qt does not offer itself. All calls are for top-level widgets on
// the UI thread; on platforms where a request means nothing they do nothing.
class NativeWindow {
 public:
  // Keeps the window off the taskbar and the pager (EWMH _NET_WM_STATE_SKIP_TASKBAR and
  // _NET_WM_STATE_SKIP_PAGER). On X11 the state is written into the window's property while
  // it is unmapped, and asked of the window manager by client message while it is mapped;
  // as the window manager drops the property when a window is withdrawn, it is written
  // again before every later show. No-op on other platforms (offscreen, Wayland).
  static void SetSkipTaskbar(QWidget* window);
  // Hands a pointer drag of the window to the window system (needed on Wayland, where a
  // client cannot place its own window). Returns false when the platform cannot do it, so
  // that the caller moves the window itself.
  static bool StartMove(QWidget* window);
  // True on Wayland, where move() on a top-level window has no effect.
  static bool IsWayland();
  // True on X11 (the xcb platform).
  static bool IsX11();
};
