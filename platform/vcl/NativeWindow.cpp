#include "platform/vcl/NativeWindow.h"

#include <xcb/xcb.h>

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
      atoms.assign(v, v + xcb_get_property_value_length(p) / 4);
    }
    std::free(p);
    for (xcb_atom_t a : skip)
      if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
  }
  xcb_flush(c);
}

// Writes the state again before each show: Qt sends the show event before it maps.
class SkipTaskbarKeeper : public QObject {
 public:
  explicit SkipTaskbarKeeper(QWidget* w) : QObject(w) { w->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType())
      applySkipTaskbar(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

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
  xcb_translate_coordinates_reply_t* t =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, g->root, 0, 0), nullptr);
  std::free(g);
  if (!t) return false;
  const int32_t values[] = {t->dst_x + delta.x(), t->dst_y + delta.y()};
  std::free(t);
  xcb_configure_window(c, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                       reinterpret_cast<const uint32_t*>(values));
  xcb_flush(c);
  return true;
}
