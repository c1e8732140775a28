// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/KeyMap.h"

#include <QKeyEvent>
#include <iterator>

namespace {

// A run of consecutive Qt keys with consecutive virtual-key codes from `vk` on.
struct KeyRun {
  int first;
  // Inclusive; a single key has first equal to last.
  int last;
  TWord vk;
};

// Searched first, and only for keypad events, since Qt reports the same key value for both places:
// '5' is VK_NUMPAD5 here but 0x35 in kMain. Keypad keys not listed, such as Enter or Home, fall
// through to kMain.
constexpr KeyRun kKeypad[] = {
    {Qt::Key_0, Qt::Key_9, VK_NUMPAD0},
    {Qt::Key_Asterisk, Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, Qt::Key_Period, VK_DECIMAL},
    {Qt::Key_Comma, Qt::Key_Comma, VK_DECIMAL},  // the keypad's decimal key on many layouts
    {Qt::Key_Slash, Qt::Key_Slash, VK_DIVIDE},
    {Qt::Key_Clear, Qt::Key_Clear, VK_CLEAR},  // keypad 5 with Num Lock off
};

// Qt names a key by the symbol it produced, while a virtual-key code stands for the key itself, so
// several Qt keys can share one code: ';' and ':' both give VK_OEM_1. No Qt key is covered by two
// rows here, so the order of the rows does not affect the result; a new row that overlaps another
// would make it matter, because the first match wins.
constexpr KeyRun kMain[] = {
    {Qt::Key_A, Qt::Key_Z, 0x41},
    {Qt::Key_0, Qt::Key_9, 0x30},
    {Qt::Key_F1, Qt::Key_F24, VK_F1},
    {Qt::Key_Backspace, Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, Qt::Key_Backtab, VK_TAB},  // Shift+Tab
    {Qt::Key_Clear, Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, Qt::Key_End, VK_END},
    {Qt::Key_Home, Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, Qt::Key_Up, VK_UP},
    {Qt::Key_Right, Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, Qt::Key_Select, VK_SELECT},
    {Qt::Key_Execute, Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Print, Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_SysReq, Qt::Key_SysReq, VK_SNAPSHOT},  // Alt+Print Screen
    {Qt::Key_Insert, Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, Qt::Key_Menu, VK_APPS},
    {Qt::Key_Sleep, Qt::Key_Sleep, VK_SLEEP},
    {Qt::Key_NumLock, Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, Qt::Key_ScrollLock, VK_SCROLL},
    // Shifted digits on a US layout arrive as their symbols.
    {Qt::Key_Exclam, Qt::Key_Exclam, 0x31},
    {Qt::Key_At, Qt::Key_At, 0x32},
    {Qt::Key_NumberSign, Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, Qt::Key_Percent, 0x35},
    {Qt::Key_AsciiCircum, Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, Qt::Key_Ampersand, 0x37},
    {Qt::Key_Asterisk, Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, Qt::Key_ParenLeft, 0x39},
    {Qt::Key_ParenRight, Qt::Key_ParenRight, 0x30},
    // The punctuation keys, plain and shifted.
    {Qt::Key_Semicolon, Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, Qt::Key_QuoteDbl, VK_OEM_7},
};

// Linear search in which the first run holding the key decides. The key's offset in the run is
// added to the run's code: Key_C is 2 past Key_A and gives 0x41 + 2 = 0x43. A key in no run gives
// 0, which VirtualKey relies on as "not listed".
template <std::size_t N>
TWord lookUp(const KeyRun (&table)[N], int key) {
  for (const KeyRun& run : table)
    if (key >= run.first && key <= run.last) return static_cast<TWord>(run.vk + (key - run.first));
  return 0;
}

}  // namespace

TWord KeyMap::VirtualKey(int qtKey, bool keypad) {
  // A 0 from the keypad table is not final: the main table is asked next, and only its 0 tells the
  // caller that the key has no code.
  if (keypad)
    if (const TWord vk = lookUp(kKeypad, qtKey)) return vk;
  return lookUp(kMain, qtKey);
}

TWord KeyMap::VirtualKey(const QKeyEvent& event) {
  // Qt marks keypad keys with a modifier flag, not with key values of their own.
  return VirtualKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

// Builds the set by OR-ing in one flag per held key or button: Shift and Ctrl with the left button
// give ssShift | ssCtrl | ssLeft. Other modifiers, such as Meta or the keypad flag, and other
// mouse buttons are dropped.
TShiftState KeyMap::Shift(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}
