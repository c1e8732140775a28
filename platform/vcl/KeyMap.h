#pragma once

#include <Qt>
#include <cstdint>

// Windows virtual-key codes, as the key handlers compare them.
using TWord = std::uint16_t;
enum : TWord {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
  VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
  VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
  VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_PRINT = 0x2A, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
  VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F24 = 0x87, VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91
};

// Shift state of a key or pointer event.
enum TShiftFlag : unsigned {
  ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2,
  ssLeft = 1u << 3, ssRight = 1u << 4, ssMiddle = 1u << 5, ssDouble = 1u << 6
};
using TShiftState = unsigned;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Maps Qt key events onto virtual-key codes and shift states, by table.
class KeyMap {
 public:
  // 0 when the key has no virtual-key code. `keypad` is Qt::KeypadModifier being set.
  static TWord VirtualKey(int qtKey, bool keypad);
  static TShiftState Shift(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
};
