// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/shell/NotifyIconData.h"

// The notification area: add, modify and delete one icon, identified by (hWnd, uID).
// Contract: UI thread only. NIM_ADD and NIM_MODIFY read the fields that uFlags marks valid;
// NIM_DELETE reads hWnd and uID only. Mouse activity on an icon reaches its window later,
// through the event loop, as the record's uCallbackMessage with wParam = uID and lParam = a
// mouse message (WM_LBUTTONDOWN ...). The result says whether the shell accepted the command.
class ShellNotify {
 public:
  virtual ~ShellNotify() = default;
  virtual bool NotifyIcon(unsigned message, const NOTIFYICONDATA& data) = 0;
  // Whether the desktop has a notification area at all. Without one the icon is never seen,
  // so a window that hides itself to the tray would be lost.
  virtual bool Available() const = 0;
};
