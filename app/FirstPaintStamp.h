// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The wall-clock time of the program's first paint (seconds.nanoseconds), written once to the
// file VELMORA_FIRST_PAINT_FILE names: the start-up benchmark measures exec to first paint
// with it. Without the variable it does nothing. Contract: UI thread.
class FirstPaintStamp {
 public:
  static void Mark();
};
