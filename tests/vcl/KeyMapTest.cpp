// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <string>

#include "platform/vcl/KeyMap.h"

namespace {

// Checks two translations done by KeyMap: Qt keys to Windows virtual-key codes, and Qt modifiers
// with mouse buttons to a single shift state. Both are tables of cases run by a parameterised
// test, so new behaviour is covered by adding a row. A separate test passes real key events, where
// the keypad flag has to be found among the modifiers instead of being given as an argument.
struct KeyCase {
  int qtKey;
  bool keypad;
  TWord vk;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, MapsToTheVirtualKey) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(KeyMap::VirtualKey(c.qtKey, c.keypad), c.vk)
      << "Qt key 0x" << std::hex << c.qtKey << (c.keypad ? " on the keypad" : "");
}

// The keypad flag changes digits and operators: Key_0 is 0x30 on the main block but 0x60 on the
// keypad, and Key_Asterisk is 0x38 or 0x6A. Home, Up, Insert, Delete and Enter give the same code
// on both. A shifted symbol shares the code of its key on a US layout, so Colon equals Semicolon
// and Exclam is the 1 key, 0x31. Function keys run on without a gap, from F1 at 0x70 to F24 at
// 0x70 + 23 = 0x87. Zero means that there is no code.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{Qt::Key_A, false, 0x41}, KeyCase{Qt::Key_M, false, 0x4D},
        KeyCase{Qt::Key_Z, false, 0x5A}, KeyCase{Qt::Key_0, false, 0x30},
        KeyCase{Qt::Key_9, false, 0x39}, KeyCase{Qt::Key_0, true, 0x60},
        KeyCase{Qt::Key_1, true, 0x61}, KeyCase{Qt::Key_9, true, 0x69},
        KeyCase{Qt::Key_Asterisk, true, 0x6A}, KeyCase{Qt::Key_Plus, true, 0x6B},
        KeyCase{Qt::Key_Minus, true, 0x6D}, KeyCase{Qt::Key_Period, true, 0x6E},
        KeyCase{Qt::Key_Comma, true, 0x6E}, KeyCase{Qt::Key_Slash, true, 0x6F},
        KeyCase{Qt::Key_Enter, true, 0x0D}, KeyCase{Qt::Key_Home, true, 0x24},
        KeyCase{Qt::Key_Up, true, 0x26}, KeyCase{Qt::Key_Insert, true, 0x2D},
        KeyCase{Qt::Key_Delete, true, 0x2E}, KeyCase{Qt::Key_Clear, true, 0x0C},
        KeyCase{Qt::Key_F1, false, 0x70}, KeyCase{Qt::Key_F11, false, 0x7A},
        KeyCase{Qt::Key_F12, false, 0x7B}, KeyCase{Qt::Key_F24, false, 0x87},
        KeyCase{Qt::Key_Backspace, false, 0x08}, KeyCase{Qt::Key_Tab, false, 0x09},
        KeyCase{Qt::Key_Backtab, false, 0x09}, KeyCase{Qt::Key_Return, false, 0x0D},
        KeyCase{Qt::Key_Enter, false, 0x0D}, KeyCase{Qt::Key_Shift, false, 0x10},
        KeyCase{Qt::Key_Control, false, 0x11}, KeyCase{Qt::Key_Alt, false, 0x12},
        KeyCase{Qt::Key_Pause, false, 0x13}, KeyCase{Qt::Key_CapsLock, false, 0x14},
        KeyCase{Qt::Key_Escape, false, 0x1B}, KeyCase{Qt::Key_Space, false, 0x20},
        KeyCase{Qt::Key_PageUp, false, 0x21}, KeyCase{Qt::Key_PageDown, false, 0x22},
        KeyCase{Qt::Key_End, false, 0x23}, KeyCase{Qt::Key_Home, false, 0x24},
        KeyCase{Qt::Key_Left, false, 0x25}, KeyCase{Qt::Key_Up, false, 0x26},
        KeyCase{Qt::Key_Right, false, 0x27}, KeyCase{Qt::Key_Down, false, 0x28},
        KeyCase{Qt::Key_Print, false, 0x2C}, KeyCase{Qt::Key_Insert, false, 0x2D},
        KeyCase{Qt::Key_Delete, false, 0x2E}, KeyCase{Qt::Key_NumLock, false, 0x90},
        KeyCase{Qt::Key_ScrollLock, false, 0x91}, KeyCase{Qt::Key_Semicolon, false, 0xBA},
        KeyCase{Qt::Key_Colon, false, 0xBA}, KeyCase{Qt::Key_Equal, false, 0xBB},
        KeyCase{Qt::Key_Plus, false, 0xBB}, KeyCase{Qt::Key_Comma, false, 0xBC},
        KeyCase{Qt::Key_Less, false, 0xBC}, KeyCase{Qt::Key_Minus, false, 0xBD},
        KeyCase{Qt::Key_Underscore, false, 0xBD}, KeyCase{Qt::Key_Period, false, 0xBE},
        KeyCase{Qt::Key_Greater, false, 0xBE}, KeyCase{Qt::Key_Slash, false, 0xBF},
        KeyCase{Qt::Key_Question, false, 0xBF}, KeyCase{Qt::Key_QuoteLeft, false, 0xC0},
        KeyCase{Qt::Key_AsciiTilde, false, 0xC0}, KeyCase{Qt::Key_BracketLeft, false, 0xDB},
        KeyCase{Qt::Key_BraceLeft, false, 0xDB}, KeyCase{Qt::Key_Backslash, false, 0xDC},
        KeyCase{Qt::Key_Bar, false, 0xDC}, KeyCase{Qt::Key_BracketRight, false, 0xDD},
        KeyCase{Qt::Key_BraceRight, false, 0xDD}, KeyCase{Qt::Key_Apostrophe, false, 0xDE},
        KeyCase{Qt::Key_QuoteDbl, false, 0xDE}, KeyCase{Qt::Key_Exclam, false, 0x31},
        KeyCase{Qt::Key_ParenRight, false, 0x30}, KeyCase{Qt::Key_Asterisk, false, 0x38},
        // Keys without a code.
        KeyCase{Qt::Key_unknown, false, 0}, KeyCase{Qt::Key_Adiaeresis, false, 0},
        KeyCase{Qt::Key_VolumeUp, false, 0}, KeyCase{0, false, 0}),
    [](const auto& info) {
      // The index keeps the names unique even if two rows use the same key. The key appears as a
      // decimal number because gtest names may not contain punctuation.
      return "Qt" + std::to_string(info.param.qtKey) + (info.param.keypad ? "Keypad" : "") + "_" +
             std::to_string(info.index);
    });

TEST(KeyMap, ReadsTheKeypadFlagOffTheEvent) {
  // Control is held in both events, so the flag must be tested as one bit; comparing the whole
  // modifier value with KeypadModifier would miss it.
  QKeyEvent kp(QEvent::KeyRelease, Qt::Key_2, Qt::KeypadModifier | Qt::ControlModifier);
  EXPECT_EQ(KeyMap::VirtualKey(kp), 0x62);
  QKeyEvent main(QEvent::KeyRelease, Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(KeyMap::VirtualKey(main), 0x32);
}

// The wanted state is a set of ss flags joined with |, and 0 stands for nothing held.
struct ShiftCase {
  Qt::KeyboardModifiers modifiers;
  Qt::MouseButtons buttons;
  TShiftState want;
};

class ShiftTable : public ::testing::TestWithParam<ShiftCase> {};

// Compares the whole value, so an extra flag fails the test just as a missing one does.
TEST_P(ShiftTable, CombinesModifiersAndButtons) {
  EXPECT_EQ(KeyMap::Shift(GetParam().modifiers, GetParam().buttons), GetParam().want);
}

// Keypad and Meta have no counterpart in the result and must add nothing, which is why that row
// expects 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShiftTable,
    ::testing::Values(ShiftCase{Qt::NoModifier, Qt::NoButton, 0u},
                      ShiftCase{Qt::ShiftModifier, Qt::NoButton, ssShift},
                      ShiftCase{Qt::ControlModifier, Qt::NoButton, ssCtrl},
                      ShiftCase{Qt::AltModifier, Qt::NoButton, ssAlt},
                      ShiftCase{Qt::KeypadModifier | Qt::MetaModifier, Qt::NoButton, 0u},
                      ShiftCase{Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier,
                                Qt::NoButton, ssShift | ssCtrl | ssAlt},
                      ShiftCase{Qt::NoModifier, Qt::LeftButton, ssLeft},
                      ShiftCase{Qt::NoModifier, Qt::RightButton | Qt::MiddleButton,
                                ssRight | ssMiddle},
                      ShiftCase{Qt::ControlModifier, Qt::LeftButton, ssCtrl | ssLeft}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
