// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TForm1;

// A one-line report of what the player window shows, written after every poll to the file
// named by VELMORA_STATE_FILE (replaced each time). For end-to-end checks that should not
// depend on reading pixels; without the variable it does nothing. The window knows nothing of
// it: the dump follows the window's Refreshed signal.
class StateDump {
 public:
  // Writes the line after every refresh of FORM from now on, while FORM lives (when the
  // variable is set).
  static void Attach(TForm1& form);
  static void Write(const TForm1& form);
};
