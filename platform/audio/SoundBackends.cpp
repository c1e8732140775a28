// The entry points of the sound module (see SoundModule.h): the only symbols it exports.
#include <cstring>

#include "platform/audio/AlsaSink.h"
#include "platform/audio/PulseSink.h"

extern "C" {

__attribute__((visibility("default"))) const char* velmora_sound_version() {
  return VELMORA_VERSION;
}

// A new output by name, owned by the caller; null for a name the module does not have.
__attribute__((visibility("default"))) AudioSink* velmora_sound_make(const char* name) {
  if (std::strcmp(name, "pulse") == 0) return new PulseSink();
  if (std::strcmp(name, "alsa") == 0) return new AlsaSink();
  return nullptr;
}
}
