// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <cstddef>
#include <cstdint>

class ShellWindow;

// Commands of the notification area.
enum : unsigned { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
// Which fields of the record are valid.
enum : std::uint32_t { NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4 };

// Mouse messages the shell reports through the callback message's lParam.
enum : unsigned {
  WM_MOUSEMOVE = 0x200,
  WM_LBUTTONDOWN = 0x201,
  WM_LBUTTONUP = 0x202,
  WM_LBUTTONDBLCLK = 0x203,
  WM_RBUTTONDOWN = 0x204,
  WM_RBUTTONUP = 0x205,
  WM_RBUTTONDBLCLK = 0x206,
  WM_MBUTTONDOWN = 0x207,
  WM_MBUTTONUP = 0x208,
  WM_MBUTTONDBLCLK = 0x209
};

// One notification-area icon as the tray component describes it. cbSize keeps the value the
// component writes (88); the icon is held by value, so the record stays valid after the call.
struct NOTIFYICONDATA {
  std::uint32_t cbSize = 0;
  ShellWindow* hWnd = nullptr;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  QIcon hIcon;
  char szTip[64] = {};
};

// Copies at most size - 1 characters of source and always a terminating zero (size > 0).
inline char* lstrcpyn(char* dest, const char* source, int size) {
  if (size <= 0) return dest;
  int i = 0;
  for (; i < size - 1 && source[i] != '\0'; ++i) dest[i] = source[i];
  dest[i] = '\0';
  return dest;
}
