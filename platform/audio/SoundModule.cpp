#include "platform/audio/SoundModule.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "platform/audio/AudioSink.h"

namespace {

using MakeFn = AudioSink* (*)(const char* name);

struct Loaded {
  MakeFn make = nullptr;
  std::string error;
};

const Loaded& Load() {
  static Loaded loaded;
  static std::once_flag once;
  std::call_once(once, [] {
    void* module = ::dlopen(VELMORA_SOUND_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = ::dlerror();
      loaded.error = why ? why : "cannot load " VELMORA_SOUND_MODULE;
      return;
    }
    using VersionFn = const char* (*)();
    const auto version = reinterpret_cast<VersionFn>(::dlsym(module, "velmora_sound_version"));
    const auto make = reinterpret_cast<MakeFn>(::dlsym(module, "velmora_sound_make"));
    if (!version || !make || std::strcmp(version(), VELMORA_VERSION) != 0) {
      loaded.error = VELMORA_SOUND_MODULE " is not the one of this build of the program";
      ::dlclose(module);
      return;
    }
    loaded.make = make;
  });
  return loaded;
}

}  // namespace

std::unique_ptr<AudioSink> SoundModule::Make(const char* name, std::string& error) {
  const Loaded& loaded = Load();
  if (!loaded.make) {
    error = loaded.error;
    return nullptr;
  }
  std::unique_ptr<AudioSink> sink(loaded.make(name));
  if (!sink) error = std::string("no output \"") + name + "\" in " VELMORA_SOUND_MODULE;
  return sink;
}
