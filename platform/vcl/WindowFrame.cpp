// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/WindowFrame.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

#include "platform/vcl/NativeWindow.h"

namespace {

// _MOTIF_WM_HINTS, as window managers read it: five 32-bit words.
struct MotifHints {
  // The order and width of these words are the property's wire layout, so they must stay five
  // packed 32-bit values.
  std::uint32_t flags, functions, decorations, inputMode, status;
};
constexpr std::uint32_t kHintsFunctions = 1, kHintsDecorations = 2;
constexpr std::uint32_t kFuncResize = 2, kFuncMove = 4;
constexpr std::uint32_t kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8;

}  // namespace

void WindowFrame::CaptionWithoutButtons(QWidget* window, bool resizable) {
  if (!window || !NativeWindow::IsX11()) return;
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  static const char kName[] = "_MOTIF_WM_HINTS";
  // The 0 asks the server to create the atom if it does not exist yet; the length leaves out the
  // terminating null.
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  // The reply belongs to the caller, which is why the atom is copied out first.
  std::free(r);
  if (atom == XCB_ATOM_NONE) return;

  MotifHints hints{};
  hints.flags = kHintsFunctions | kHintsDecorations;
  // Only the functions listed here are offered, so close, minimize and maximize stay out: 6 when
  // resizable, 4 when not.
  hints.functions = kFuncMove | (resizable ? kFuncResize : 0);
  hints.decorations = kDecorBorder | kDecorTitle | (resizable ? kDecorResizeHandle : 0);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom,
                      atom, 32, 5, &hints);
  // xcb buffers requests, so without the flush the property could reach the server late.
  xcb_flush(c);
}
