// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

// Buttons, icons and answers, with the values the design's callers know.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONHAND = MB_ICONERROR,
  MB_ICONSTOP = MB_ICONERROR,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a modal box with no owner window and returns the button pressed; the box shows an
// icon only when `buttons` asks for one. Text and caption are UTF-8. The box runs its own
// event loop, so timers keep firing while it is open. Closing it without a button answers
// as Cancel (No for MB_YESNO; OK for an OK-only box). The box is a ModalScope while it is open.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned buttons);

// Tests replace the box: the hook gets the text, caption and buttons and returns the answer.
// An empty hook restores the real box.
using MessageBoxHook = std::function<int(const std::string&, const std::string&, unsigned)>;
void SetMessageBoxHook(MessageBoxHook hook);
