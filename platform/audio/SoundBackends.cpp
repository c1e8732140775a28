// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the sound module (SoundModule).
#include <cstring>

#include "platform/audio/AlsaSink.h"
#include "platform/audio/PulseSink.h"
#include "platform/module/ModuleEntry.h"

VELMORA_MODULE_VERSION

// A new output by name, owned by the caller; null for a name the module does not have.
VELMORA_MODULE_ENTRY AudioSink* velmora_sound_make(const char* name) {
  if (std::strcmp(name, "pulse") == 0) return new PulseSink();
  if (std::strcmp(name, "alsa") == 0) return new AlsaSink();
  return nullptr;
}
