// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>
#include <vector>

#include "platform/shell/ShellNotify.h"
#include "platform/vcl/AfterFirstPaint.h"

class QWidget;

// The notification area over QSystemTrayIcon, which speaks StatusNotifierItem (through D-Bus,
// when a host is registered) or XEmbed (the classic X11 tray).
//
// What reaches the record's window:
// - XEmbed: Qt shows the icon in a small widget of its own. An application event filter sees
//   the raw pointer events on it and turns each into its mouse message: press, release and
//   double click per button, and moves. A double click arrives as down, up, double click, up.
// - StatusNotifierItem: the host sends only activations, mapped to the nearest messages:
//   Trigger -> WM_LBUTTONDOWN + WM_LBUTTONUP, DoubleClick -> WM_LBUTTONDBLCLK,
//   Context -> WM_RBUTTONDOWN + WM_RBUTTONUP, MiddleClick -> WM_MBUTTONDOWN + WM_MBUTTONUP.
//   There is no right double click and no move there.
// - No notification area at all: commands are accepted and kept, nothing shows, and one line
//   on stderr says so (once per process).
// Every message is posted: it arrives from the event loop, never inside NotifyIcon. An added
// icon appears from the event loop too, once the program's first window has painted (or
// kShowAtTheLatestMs after the add, whichever is first): the tray's D-Bus and X round trips
// then do not hold back that first paint. What is modified before then shows with it.
class QtShellNotify : public QObject, public ShellNotify {
  Q_OBJECT
 public:
  QtShellNotify();
  ~QtShellNotify() override;

  bool NotifyIcon(unsigned message, const NOTIFYICONDATA& data) override;
  bool Available() const override;

  // How the mouse reaches an icon: raw events (XEmbed) or activations (StatusNotifierItem).
  // For the README and the end-to-end test; false while no icon is shown.
  bool RawEvents() const;

  // The two translations, as data (public for tests): a raw pointer event on Qt's XEmbed
  // widget (0 when it has no message), and the messages that stand for one activation.
  static unsigned MessageForEvent(QEvent::Type type, Qt::MouseButton button);
  static std::vector<unsigned> MessagesForActivation(QSystemTrayIcon::ActivationReason reason);

 private:
  struct Entry {
    ShellWindow* window = nullptr;
    std::uint32_t id = 0;
    std::uint32_t callback = 0;
    std::unique_ptr<QSystemTrayIcon> icon;
    QPointer<QWidget> embedWidget;  // Qt's XEmbed widget of this icon, when there is one
    bool toShow = false;            // added, shown from the event loop
  };
  static constexpr int kShowAtTheLatestMs = 500;

  Entry* find(ShellWindow* window, std::uint32_t id);
  void apply(Entry& e, const NOTIFYICONDATA& data);
  void scheduleShow();
  void showWanted();
  void show(Entry& e);
  void activated(Entry* e, QSystemTrayIcon::ActivationReason reason);
  void post(ShellWindow* window, std::uint32_t id, unsigned mouseMessage);
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::vector<std::unique_ptr<Entry>> entries_;
  bool filterInstalled_ = false;
  std::unique_ptr<AfterFirstPaint> firstPaint_;
};
