// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/QtShellNotify.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "platform/shell/ShellWindow.h"
#include "platform/vcl/AnsiCodePage.h"
#include "platform/vcl/TApplication.h"

namespace {

constexpr const char* kEmbedClass = "QSystemTrayIconSys";

bool isEmbedWidget(QObject* o) {
  return o->isWidgetType() && qstrcmp(o->metaObject()->className(), kEmbedClass) == 0;
}

std::vector<QWidget*> embedWidgets() {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (isEmbedWidget(w)) out.push_back(w);
  return out;
}

// Raw pointer event -> mouse message; 0 for events that have none.
unsigned rawMessage(QEvent::Type type, Qt::MouseButton button) {
  struct Row {
    QEvent::Type type;
    Qt::MouseButton button;
    unsigned message;
  };
  static constexpr Row kRows[] = {
      {QEvent::MouseButtonPress, Qt::LeftButton, WM_LBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::LeftButton, WM_LBUTTONUP},
      {QEvent::MouseButtonDblClick, Qt::LeftButton, WM_LBUTTONDBLCLK},
      {QEvent::MouseButtonPress, Qt::RightButton, WM_RBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::RightButton, WM_RBUTTONUP},
      {QEvent::MouseButtonDblClick, Qt::RightButton, WM_RBUTTONDBLCLK},
      {QEvent::MouseButtonPress, Qt::MiddleButton, WM_MBUTTONDOWN},
      {QEvent::MouseButtonRelease, Qt::MiddleButton, WM_MBUTTONUP},
      {QEvent::MouseButtonDblClick, Qt::MiddleButton, WM_MBUTTONDBLCLK},
      {QEvent::MouseMove, Qt::NoButton, WM_MOUSEMOVE},
  };
  for (const Row& r : kRows)
    if (r.type == type && r.button == button) return r.message;
  return 0;
}

// Activation reason (StatusNotifierItem hosts) -> the nearest mouse messages, in order.
struct Activation {
  QSystemTrayIcon::ActivationReason reason;
  unsigned messages[2];
};
constexpr Activation kActivations[] = {
    {QSystemTrayIcon::Trigger, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {QSystemTrayIcon::DoubleClick, {WM_LBUTTONDBLCLK, 0}},
    {QSystemTrayIcon::Context, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
    {QSystemTrayIcon::MiddleClick, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
};

void warnNoTrayOnce() {
  static bool warned = false;
  if (warned) return;
  warned = true;
  std::fprintf(stderr, "velmora: no system tray available; running without the tray icon\n");
}

}  // namespace

QtShellNotify::QtShellNotify() = default;

QtShellNotify::~QtShellNotify() {
  if (filterInstalled_ && qApp) qApp->removeEventFilter(this);
}

bool QtShellNotify::Available() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtShellNotify::RawEvents() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const auto& e) { return !e->embedWidget.isNull(); });
}

QtShellNotify::Entry* QtShellNotify::find(ShellWindow* window, std::uint32_t id) {
  for (auto& e : entries_)
    if (e->window == window && e->id == id) return e.get();
  return nullptr;
}

void QtShellNotify::apply(Entry& e, const NOTIFYICONDATA& data) {
  if (data.uFlags & NIF_MESSAGE) e.callback = data.uCallbackMessage;
  // The player rewrites tip and icon after every poll; an unchanged one is not handed on, so
  // the tray does not redraw the icon once a second for nothing.
  if ((data.uFlags & NIF_ICON) && data.hIcon.cacheKey() != e.icon->icon().cacheKey())
    e.icon->setIcon(data.hIcon);
  if (data.uFlags & NIF_TIP) {
    char tip[sizeof data.szTip + 1] = {};
    std::copy(std::begin(data.szTip), std::end(data.szTip), tip);  // terminated even if full
    const QString text = AnsiCodePage::ToUnicode(tip);             // the record is in the code page
    if (text != e.icon->toolTip()) e.icon->setToolTip(text);
  }
}

bool QtShellNotify::NotifyIcon(unsigned message, const NOTIFYICONDATA& data) {
  if (!qApp) return false;
  Entry* e = find(data.hWnd, data.uID);
  switch (message) {
    case NIM_ADD: {
      if (e) {  // a second add for the same icon fails, as the shell's would; keep it current
        apply(*e, data);
        return false;
      }
      if (!filterInstalled_) {
        qApp->installEventFilter(this);
        filterInstalled_ = true;
      }
      auto entry = std::make_unique<Entry>();
      entry->window = data.hWnd;
      entry->id = data.uID;
      entry->icon = std::make_unique<QSystemTrayIcon>();
      apply(*entry, data);
      Entry* raw = entry.get();
      connect(raw->icon.get(), &QSystemTrayIcon::activated, this,
              [this, raw](QSystemTrayIcon::ActivationReason r) { activated(raw, r); });
      entries_.push_back(std::move(entry));
      raw->toShow = true;
      scheduleShow();
      return true;
    }
    case NIM_MODIFY:
      if (!e) return false;
      apply(*e, data);
      return true;
    case NIM_DELETE: {
      if (!e) return false;
      e->icon->hide();
      entries_.erase(std::find_if(entries_.begin(), entries_.end(),
                                  [e](const auto& p) { return p.get() == e; }));
      return true;
    }
    default:
      return false;
  }
}

unsigned QtShellNotify::MessageForEvent(QEvent::Type type, Qt::MouseButton button) {
  return rawMessage(type, button);
}

std::vector<unsigned> QtShellNotify::MessagesForActivation(
    QSystemTrayIcon::ActivationReason reason) {
  std::vector<unsigned> out;
  for (const Activation& a : kActivations) {
    if (a.reason != reason) continue;
    for (unsigned m : a.messages)
      if (m) out.push_back(m);
  }
  return out;
}

void QtShellNotify::scheduleShow() {
  if (!firstPaint_) {
    firstPaint_ = std::make_unique<AfterFirstPaint>([this] { showWanted(); }, kShowAtTheLatestMs);
  } else if (firstPaint_->Done()) {
    QTimer::singleShot(0, this, &QtShellNotify::showWanted);
  }
}

void QtShellNotify::showWanted() {
  if (std::none_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->toShow; }))
    return;
  // Without a tray the icon is still shown on X11, where Qt embeds it once a tray starts;
  // other platforms without one would only complain.
  const bool available = Available();
  if (!available) warnNoTrayOnce();
  const bool show = available || QGuiApplication::platformName() == QLatin1String("xcb");
  for (auto& e : entries_) {
    if (!e->toShow) continue;
    e->toShow = false;
    if (show) this->show(*e);
  }
}

void QtShellNotify::show(Entry& e) {
  // On XEmbed trays show() creates Qt's embedding widget at once: the new one is ours.
  const std::vector<QWidget*> before = embedWidgets();
  e.icon->show();
  for (QWidget* w : embedWidgets())
    if (std::find(before.begin(), before.end(), w) == before.end()) e.embedWidget = w;
}

void QtShellNotify::activated(Entry* e, QSystemTrayIcon::ActivationReason reason) {
  if (!e->embedWidget.isNull()) return;  // raw events already told the whole story
  for (unsigned m : MessagesForActivation(reason)) post(e->window, e->id, m);
}

void QtShellNotify::post(ShellWindow* window, std::uint32_t id, unsigned mouseMessage) {
  QMetaObject::invokeMethod(
      this,
      [this, window, id, mouseMessage] {
        Entry* e = find(window, id);  // the icon may have been deleted meanwhile
        if (!e) return;
        TMessage m;
        m.Msg = e->callback;
        m.WParam = id;
        m.LParam = static_cast<std::intptr_t>(mouseMessage);
        HandlerGuard([&] { window->Dispatch(m); });
      },
      Qt::QueuedConnection);
}

bool QtShellNotify::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease &&
      t != QEvent::MouseButtonDblClick && t != QEvent::MouseMove)
    return false;
  if (!isEmbedWidget(watched)) return false;
  Entry* owner = nullptr;
  for (auto& e : entries_)
    if (e->embedWidget == watched) owner = e.get();
  if (!owner) {
    // A tray that started after the icon was added: Qt embedded the icon later. Adopt the
    // widget when it can only be one icon's.
    Entry* candidate = nullptr;
    int without = 0;
    for (auto& e : entries_)
      if (e->embedWidget.isNull()) {
        candidate = e.get();
        ++without;
      }
    if (without != 1) return false;
    candidate->embedWidget = static_cast<QWidget*>(watched);
    owner = candidate;
  }
  const auto* me = static_cast<QMouseEvent*>(event);
  const unsigned m = rawMessage(t, t == QEvent::MouseMove ? Qt::NoButton : me->button());
  if (m) post(owner->window, owner->id, m);
  // Swallowed, so Qt neither reports an activation as well nor opens a menu of its own.
  return true;
}
