/*
 * Sets and reads a window's skip-taskbar state over the xcb connection that Qt already holds.
 * Without that connection, or without a widget, setting does nothing and reading gives false.
 * Setting rewrites the _NET_WM_STATE property and, for a visible window, also sends a request to
 * the root window; reading looks at the property alone. Each helper that waits for an xcb reply
 * frees it before returning.
 */
#include "app/X11WindowState.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <vector>

namespace {

xcb_connection_t* connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE means the request
  // itself failed.
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
  if (!r) return XCB_ATOM_NONE;
  const xcb_atom_t a = r->atom;
  std::free(r);
  return a;
}

std::vector<xcb_atom_t> states(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  std::vector<xcb_atom_t> out;
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (!r) return out;
  // A property that was never set comes back with format 0 and gives an empty list.
  if (r->format == 32 && r->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    // The length is in bytes and an atom takes four: 12 bytes give 3 atoms.
    out.assign(data, data + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t w) {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  if (!g) return XCB_WINDOW_NONE;
  const xcb_window_t root = g->root;
  std::free(g);
  return root;
}

}  // namespace

void X11WindowState::SetSkipTaskbar(QWidget* window, bool skip) {
  xcb_connection_t* c = connection();
  if (!c || !window) return;
  // winId() creates the native window if there is none yet, so the property can be set before the
  // first show.
  const auto w = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
  if (netWmState == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;

  // The property, for a window not mapped yet (and as the record the window manager reads).
  std::vector<xcb_atom_t> list = states(c, w, netWmState);
  // Erasing first keeps the atom from being listed twice on a repeated call; the other states read
  // above survive the replace.
  std::erase(list, skipTaskbar);
  if (skip) list.push_back(skipTaskbar);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmState, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(list.size()), list.data());

  // A mapped window's state belongs to the window manager: ask it (EWMH client message).
  if (window->isVisible()) {
    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = netWmState;
    ev.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    ev.data.data32[1] = skipTaskbar;
    ev.data.data32[2] = 0;
    ev.data.data32[3] = 1;  // from a normal application
    const xcb_window_t root = rootOf(c, w);
    if (root != XCB_WINDOW_NONE)
      xcb_send_event(c, 0, root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&ev));
  }
  // xcb only queues requests that expect no reply; the flush sends them now.
  xcb_flush(c);
}

bool X11WindowState::SkipsTaskbar(QWidget* window) {
  xcb_connection_t* c = connection();
  if (!c || !window) return false;
  const auto w = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
  for (xcb_atom_t a : states(c, w, atom(c, "_NET_WM_STATE")))
    if (a == skipTaskbar) return true;
  return false;
}
