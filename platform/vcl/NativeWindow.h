// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPoint;
class QSize;
class QWidget;

// Window-manager requests Qt does not offer itself. All calls are for top-level widgets on
// the UI thread; on platforms where a request means nothing they do nothing.
class NativeWindow {
 public:
  // Keeps the window off the taskbar and the pager (EWMH _NET_WM_STATE_SKIP_TASKBAR and
  // _NET_WM_STATE_SKIP_PAGER). On X11 the state is written into the window's property while
  // it is unmapped, and asked of the window manager by client message while it is mapped;
  // as the window manager drops the property when a window is withdrawn, it is written
  // again before every later show. On Wayland, where a client cannot ask for it, says so once
  // on stderr (see SayWaylandLimits); no-op on other platforms (offscreen).
  static void SetSkipTaskbar(QWidget* window);
  // Wayland has no stay-on-top for ordinary windows: call when the user asks for it, so the
  // program says once that it cannot be done (see SayWaylandLimits). No-op elsewhere.
  static void NoteStayOnTop();
  // On Wayland: one line on stderr, the first time only, that the window stays on the
  // taskbar and is not kept above other windows there. False when nothing was said now.
  static bool SayWaylandLimits();
  // Sizes the window in device pixels, whatever the screen's scale factor makes of Qt's
  // logical sizes (X11 only; false elsewhere, and when the window has no native window yet).
  static bool SetDeviceSize(QWidget* window, const QSize& size);
  // The pointer position, in device pixels of the window, of the pointer event the program
  // is handling now (Qt rounds positions to whole logical pixels, which at fractional scale
  // factors are not whole device pixels). X11 only: false elsewhere, and for an event that
  // did not come from the X server for this window.
  // TrackPointer starts the watch (X11; call before the first pointer event counts).
  static bool PointerInDevicePixels(QWidget* window, QPoint& position);
  static void TrackPointer();
  // Moves the window by a distance in device pixels (X11 only; false elsewhere).
  static bool MoveByDevicePixels(QWidget* window, const QPoint& delta);
  // Hands a pointer drag of the window to the window system (needed on Wayland, where a
  // client cannot place its own window). Returns false when the platform cannot do it, so
  // that the caller moves the window itself.
  static bool StartMove(QWidget* window);
  // True on Wayland, where move() on a top-level window has no effect.
  static bool IsWayland();
  // True on X11 (the xcb platform).
  static bool IsX11();
};
