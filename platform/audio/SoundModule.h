// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

class AudioSink;

// The outputs that talk to a sound system live in a module of their own (RuntimeModule). It is
// loaded the first time one of them is made, which the sound output does on its worker
// thread, so libpulse and ALSA are neither loaded nor bound while the program starts.
// Contract: any thread.
class SoundModule {
 public:
  static constexpr const char* kFile = "libvelmora-sound.so";

  // A new output, not opened yet: "pulse" or "alsa". Null, with the reason in error, when the
  // module cannot be loaded or has no output of that name.
  static std::unique_ptr<AudioSink> Make(const char* name, std::string& error);
};
