// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray/TTaskbarIcon.h"

#include "platform/shell/ShellNotify.h"

namespace {

// Keeps the icon, tip and visibility here and mirrors them to the shell, building a fresh record
// with fill for each add, modify or delete. The setters store first and notify the shell only
// while visible_ is set, so changes made while hidden go out with the next add. In the other
// direction, Dispatch passes the callback message to TrayCallback, which looks up the mouse
// message in a table and fires the matching event.
constexpr std::uint32_t kRecordSize = 88;

// lParam of the callback message -> the event it fires.
struct CallbackRow {
  // Compared with the LParam of the callback message.
  unsigned mouseMessage;
  TNotifyEvent TTaskbarIcon::*event;
};
constexpr CallbackRow kCallbackTable[] = {
    {WM_MOUSEMOVE, &TTaskbarIcon::OnMouseMove},
    {WM_LBUTTONDOWN, &TTaskbarIcon::OnLButtonDown},
    {WM_LBUTTONUP, &TTaskbarIcon::OnLButtonUp},
    {WM_LBUTTONDBLCLK, &TTaskbarIcon::OnLButtonDblClk},
    {WM_RBUTTONDOWN, &TTaskbarIcon::OnRButtonDown},
    {WM_RBUTTONUP, &TTaskbarIcon::OnRButtonUp},
    {WM_RBUTTONDBLCLK, &TTaskbarIcon::OnRButtonDblClk},
};

}  // namespace

TTaskbarIcon::TTaskbarIcon(ShellNotify* shell)
    : icon_(std::make_unique<TIcon>()), tip_("Maltrevi Technologies"), shell_(shell) {}

TTaskbarIcon::~TTaskbarIcon() = default;

void TTaskbarIcon::SetVisible(bool b) {
  if (b)
    AddTrayIcon();
  else
    DeleteTrayIcon();
  // Follows the request, not the shell's answer. Calling AddTrayIcon or DeleteTrayIcon directly
  // leaves it unchanged.
  visible_ = b;
}

void TTaskbarIcon::SetIcon(const TIcon& icon) {
  icon_->Assign(icon);
  if (visible_) ModifyTrayIcon();
}

void TTaskbarIcon::SetTip(const std::string& text) {
  tip_ = text;
  if (visible_) ModifyTrayIcon();
}

void TTaskbarIcon::Show() {
  SetVisible(true);
}
void TTaskbarIcon::Hide() {
  SetVisible(false);
}

void TTaskbarIcon::fill(NOTIFYICONDATA& data, bool full) const {
  data.cbSize = kRecordSize;
  // hWnd takes a non-const pointer, while fill itself is const.
  data.hWnd = const_cast<TTaskbarIcon*>(this);
  data.uID = 0;
  // A delete needs only the window and the id set above to name the icon.
  if (!full) return;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = icon_->Handle();
  // Cuts a long tip to fit szTip, including the ending zero.
  lstrcpyn(data.szTip, tip_.c_str(), static_cast<int>(sizeof data.szTip));
}

void TTaskbarIcon::AddTrayIcon() {
  NOTIFYICONDATA data;
  fill(data, true);
  // With a null shell the component still keeps its state but notifies nobody.
  if (shell_) shell_->NotifyIcon(NIM_ADD, data);
}

void TTaskbarIcon::ModifyTrayIcon() {
  NOTIFYICONDATA data;
  fill(data, true);
  if (shell_) shell_->NotifyIcon(NIM_MODIFY, data);
}

void TTaskbarIcon::DeleteTrayIcon() {
  NOTIFYICONDATA data;
  fill(data, false);
  if (shell_) shell_->NotifyIcon(NIM_DELETE, data);
}

void TTaskbarIcon::Dispatch(TMessage& message) {
  if (message.Msg == kCallbackMessage) TrayCallback(message);
  // Nothing else is addressed to this window here.
}

void TTaskbarIcon::TrayCallback(TMessage& message) {
  for (const CallbackRow& row : kCallbackTable) {
    // Messages that match no row fall out of the loop without an event.
    if (static_cast<std::intptr_t>(row.mouseMessage) != message.LParam) continue;
    const TNotifyEvent ev = this->*row.event;  // a handler may reassign the slot
    // An event without a handler is skipped.
    if (ev) ev(this);
    return;
  }
}

void TTaskbarIcon::Paint(TCanvas*) {
  Width = 0;
  Height = 0;
}
