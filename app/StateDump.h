#pragma once

class TForm1;

// A one-line report of what the player window shows, written after every poll to the file
// named by VELMORA_STATE_FILE (replaced each time). For end-to-end checks that should not
// depend on reading pixels; without the variable it does nothing.
class StateDump {
 public:
  static void Write(const TForm1& form);
  // Writes the wall-clock time (seconds.nanoseconds) to VELMORA_FIRST_PAINT_FILE, once: the
  // start-up benchmark measures exec to first paint with it.
  static void MarkFirstPaint();
};
