#pragma once

#include <functional>
#include <string>

// Buttons and answers, with the values the design's callers know.
enum : unsigned { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ICONERROR = 0x10 };
enum : int { IDOK = 1, IDCANCEL = 2 };

// Shows a modal box with no owner window and returns the button pressed. The box runs its
// own event loop, so timers keep firing while it is open.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned buttons);

// Tests replace the box: the hook gets the text, caption and buttons and returns the answer.
// An empty hook restores the real box.
using MessageBoxHook = std::function<int(const std::string&, const std::string&, unsigned)>;
void SetMessageBoxHook(MessageBoxHook hook);
