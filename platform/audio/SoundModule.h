#pragma once

#include <memory>
#include <string>

class AudioSink;

// The outputs that talk to a sound system live in a module of their own (libvelmora-sound.so,
// found through the program's run path: the build tree's module folder, or the package's
// private library folder once installed). It is loaded the first time one of them is made,
// which the sound output does on its worker thread, so the libraries behind it are neither
// loaded nor bound while the program starts and paints.
//
// Contract: any thread. The module is loaded at most once and stays loaded for the life of
// the process; a module from another build of the program is refused.
class SoundModule {
 public:
  // A new output, not opened yet: "pulse" or "alsa". Null, with the reason in error, when the
  // module cannot be loaded or has no output of that name.
  static std::unique_ptr<AudioSink> Make(const char* name, std::string& error);
};
