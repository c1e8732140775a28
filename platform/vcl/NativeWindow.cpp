// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/NativeWindow.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPoint>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Talks to the X server through xcb for what Qt leaves out: taskbar and pager hints, sizes and
// moves in device pixels, and the pointer's exact position. The public calls get their connection
// from x11Connection, whose null result turns them into no-ops off X11. Two long-lived helpers
// back them: an event filter on the widget that writes the hints again at each show, and one
// application-wide native filter that records pointer events for PointerInDevicePixels to read
// later. MoveByDevicePixels tells that filter the new origin, so a drag needs no fresh lookup by
// it after every step.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return atom;
}

xcb_connection_t* x11Connection() {
  if (!NativeWindow::IsX11()) return nullptr;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// A window that is mapped but has an unmapped ancestor counts as mapped too. A failed query counts
// as unmapped, which sends applySkipTaskbar down the property path.
bool isMapped(xcb_connection_t* c, xcb_window_t w) {
  xcb_get_window_attributes_reply_t* r =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  const bool mapped = r && r->map_state != XCB_MAP_STATE_UNMAPPED;
  std::free(r);
  return mapped;
}

void applySkipTaskbar(QWidget* widget) {
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  // winId() creates the native window if there is none yet, so the hints can be written before the
  // first show.
  const auto w = static_cast<xcb_window_t>(widget->winId());
  const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
  const xcb_atom_t skip[] = {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                             internAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE) return;

  if (isMapped(c, w)) {
    // A mapped window's state belongs to the window manager: ask it.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree) return;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = state;
    ev.data.data32[0] = 1;  // _NET_WM_STATE_ADD
    ev.data.data32[1] = skip[0];
    ev.data.data32[2] = skip[1];
    ev.data.data32[3] = 1;  // from a normal application
    // The message goes to the root window with the substructure masks, which is how EWMH has a
    // client reach the window manager; sent to the window itself it would not arrive there.
    xcb_send_event(c, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    std::free(tree);
  } else {
    // Before mapping the client owns the property; Qt merges its own states into it.
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (p && p->type == XCB_ATOM_ATOM && p->format == 32) {
      const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
      // The length is in bytes and an atom takes four: a reply of 12 bytes holds 3 atoms.
      atoms.assign(v, v + xcb_get_property_value_length(p) / 4);
    }
    std::free(p);
    // Only missing atoms are added, so repeated shows do not pile up duplicates, and states
    // already in the property survive the replace below.
    for (xcb_atom_t a : skip)
      if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
  }
  // xcb only queues requests; without the flush the change could sit in the buffer until something
  // else is sent.
  xcb_flush(c);
}

// Writes the state again before each show: Qt sends the show event before it maps.
class SkipTaskbarKeeper : public QObject {
 public:
  // The widget is the parent, so the keeper is deleted with it and needs no other owner.
  explicit SkipTaskbarKeeper(QWidget* w) : QObject(w) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType())
      applySkipTaskbar(static_cast<QWidget*>(watched));
    return false;
  }
};

// Remembers the window-relative position of the last pointer event from the X server, in
// device pixels, before Qt turns it into a rounded logical position.
class PointerTracker : public QAbstractNativeEventFilter {
 public:
  explicit PointerTracker(xcb_connection_t* c) {
    static const char kName[] = "XInputExtension";
    xcb_query_extension_reply_t* r =
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr);
    // Generic events carry the opcode of their extension, and this one picks out XInput's. It
    // stays -1 when the extension is absent, and such events are then ignored.
    if (r && r->present) xinput_ = r->major_opcode;
    std::free(r);
  }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client with SendEvent; it is masked off so that
    // these are recognised as well.
    const uint8_t kind = e->response_type & 0x7f;
    if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE || kind == XCB_MOTION_NOTIFY) {
      // Press, release and motion events share one layout in the core protocol, so a single cast
      // reads all three.
      const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
      record(b->event, b->root_x, b->root_y, kind == XCB_BUTTON_PRESS);
    } else if (kind == XCB_GE_GENERIC && xinput_ >= 0) {
      // XI2 device events: evtype at 8, event window at 24, root_x and root_y (16.16 fixed
      // point) at 36 and 40: xcb puts its full_sequence field after the first 32 bytes.
      const auto* bytes = static_cast<const uint8_t*>(message);
      const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
      if (ge->extension != xinput_) return false;
      uint16_t evtype = 0;
      std::memcpy(&evtype, bytes + 8, 2);
      if (evtype < 4 || evtype > 6) return false;  // XI_ButtonPress, XI_ButtonRelease, XI_Motion
      uint32_t window = 0;
      int32_t x = 0, y = 0;
      std::memcpy(&window, bytes + 24, 4);
      std::memcpy(&x, bytes + 36, 4);
      std::memcpy(&y, bytes + 40, 4);
      // The shift drops the fraction of the 16.16 value: 0x00648000, which is 100.5, is recorded
      // as 100.
      record(window, x >> 16, y >> 16, evtype == 4);
    }
    // False in every case: the filter only watches, and Qt must still handle the event.
    return false;
  }
  // The position is taken on the screen and made window-relative with the window's origin,
  // looked up at each press and kept up to date by our own moves: motion events queued
  // before a move still report the screen position right.
  bool position(xcb_connection_t* c, uint32_t window, QPoint& out) {
    if (!valid_ || window != window_) return false;
    // The round trip to the server is made only when the origin is unknown or a press came since
    // the last lookup; the motions of a drag reuse the stored origin.
    if (!originKnown_ || refresh_) {
      xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
          c, xcb_translate_coordinates(c, window, rootOf(c, window), 0, 0), nullptr);
      if (!t) return false;
      origin_ = QPoint(t->dst_x, t->dst_y);
      std::free(t);
      originKnown_ = true;
      refresh_ = false;
    }
    // With the pointer at (500, 300) on the screen and the window's origin at (480, 290), the
    // result is (20, 10).
    out = root_ - origin_;
    return true;
  }
  // Takes the origin our own move asked for. refresh_ is left alone, so a press not yet looked up
  // still makes position() ask the server.
  void moved(uint32_t window, QPoint origin) {
    if (window != window_) return;
    origin_ = origin;
    originKnown_ = true;
  }

 private:
  static xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const xcb_window_t root = g ? g->root : xcb_window_t{0};
    std::free(g);
    return root;
  }
  void record(uint32_t window, int x, int y, bool press) {
    // The stored origin belongs to the previous window, so it must not be used for this one.
    if (window != window_) originKnown_ = false;
    window_ = window;
    root_ = QPoint(x, y);
    valid_ = true;
    // A press stays pending through later motions until position() has looked the origin up.
    refresh_ = refresh_ || press;
  }
  QPoint root_, origin_;
  bool originKnown_ = false;
  bool refresh_ = true;
  int xinput_ = -1;
  uint32_t window_ = 0;
  bool valid_ = false;
};

// The first call's result is kept for good, null included, so that call must come after the
// application and its X connection exist.
PointerTracker* pointerTracker() {
  static PointerTracker* tracker = [] {
    xcb_connection_t* c = x11Connection();
    if (!c || !QCoreApplication::instance()) return static_cast<PointerTracker*>(nullptr);
    auto* t = new PointerTracker(c);
    QCoreApplication::instance()->installNativeEventFilter(t);
    return t;
  }();
  return tracker;
}

}  // namespace

bool NativeWindow::PointerInDevicePixels(QWidget* window, QPoint& position) {
  // windowHandle() is tested first because winId() would otherwise create a native window just to
  // answer a query.
  PointerTracker* t = IsX11() && window && window->windowHandle() ? pointerTracker() : nullptr;
  return t && t->position(x11Connection(), static_cast<uint32_t>(window->winId()), position);
}

void NativeWindow::TrackPointer() {
  if (IsX11()) pointerTracker();
}

bool NativeWindow::IsX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool NativeWindow::IsWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void NativeWindow::SetSkipTaskbar(QWidget* window) {
  if (IsWayland()) SayWaylandLimits();
  if (!window || !IsX11()) return;
  static const char* const kKept = "velmoraSkipTaskbar";
  // The dynamic property marks the widget, so repeated calls install one keeper, not one each
  // time.
  if (!window->property(kKept).toBool()) {
    window->setProperty(kKept, true);
    new SkipTaskbarKeeper(window);
  }
  applySkipTaskbar(window);
}

bool NativeWindow::StartMove(QWidget* window) {
  if (!window) return false;
  QWindow* handle = window->windowHandle();
  return handle && handle->startSystemMove();
}

void NativeWindow::NoteStayOnTop() {
  if (IsWayland()) SayWaylandLimits();
}

bool NativeWindow::SayWaylandLimits() {
  static bool said = false;
  if (said || !IsWayland()) return false;
  said = true;
  std::fputs(
      "velmora: on Wayland the window cannot be kept off the taskbar or above other windows; "
      "everything else works\n",
      stderr);
  return true;
}

bool NativeWindow::SetDeviceSize(QWidget* window, const QSize& size) {
  xcb_connection_t* c = x11Connection();
  // isEmpty() is true when either side is zero or less; X rejects a zero size, and a negative one
  // would turn into a huge unsigned value.
  if (!c || !window || !window->windowHandle() || size.isEmpty()) return false;
  const auto w = static_cast<xcb_window_t>(window->winId());
  const uint32_t values[] = {static_cast<uint32_t>(size.width()),
                             static_cast<uint32_t>(size.height())};
  xcb_configure_window(c, w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(c);
  return true;
}

bool NativeWindow::MoveByDevicePixels(QWidget* window, const QPoint& delta) {
  xcb_connection_t* c = x11Connection();
  if (!c || !window || !window->windowHandle()) return false;
  const auto w = static_cast<xcb_window_t>(window->winId());
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  if (!g) return false;
  // Translating the window's own (0, 0) gives its place on the screen, while the geometry reply's
  // x and y count from the parent, which may be a window manager's frame. The geometry is fetched
  // only for the root.
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, g->root, 0, 0), nullptr);
  std::free(g);
  if (!t) return false;
  // An origin of (100, 50) and a delta of (3, -2) give (103, 48).
  const int32_t values[] = {t->dst_x + delta.x(), t->dst_y + delta.y()};
  std::free(t);
  if (PointerTracker* tracker = pointerTracker()) tracker->moved(w, QPoint(values[0], values[1]));
  // Positions left of or above the screen's origin are negative; the cast keeps their bits, and
  // the server reads them as signed.
  xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                       reinterpret_cast<const uint32_t*>(values));
  xcb_flush(c);
  return true;
}
