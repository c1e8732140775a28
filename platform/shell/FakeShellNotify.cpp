// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/FakeShellNotify.h"

#include "platform/shell/ShellWindow.h"

// Logs each command, even an unknown one, before acting on it, and keeps the latest record so that
// Inject can send its callback message straight to the window.
bool FakeShellNotify::NotifyIcon(unsigned message, const NOTIFYICONDATA& data) {
  calls.push_back({message, data});
  switch (message) {
    case NIM_ADD:
    case NIM_MODIFY:
      current_ = data;
      shown_ = true;
      return true;
    // current_ keeps the deleted icon's record; shown_ alone stops Inject.
    case NIM_DELETE:
      shown_ = false;
      return true;
    default:
      return false;
  }
}

bool FakeShellNotify::Inject(unsigned mouseMessage) {
  if (!shown_ || !current_.hWnd) return false;
  TMessage m;
  m.Msg = current_.uCallbackMessage;
  m.WParam = current_.uID;
  m.LParam = static_cast<std::intptr_t>(mouseMessage);
  current_.hWnd->Dispatch(m);
  return true;
}
