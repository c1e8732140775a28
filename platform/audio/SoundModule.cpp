// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SoundModule.h"

#include "platform/audio/AudioSink.h"
#include "platform/module/RuntimeModule.h"

// Looks the factory function up in the sound module and takes ownership of the output it returns;
// a failed lookup and an unknown name both give null with error filled in.
std::unique_ptr<AudioSink> SoundModule::Make(const char* name, std::string& error) {
  using MakeFn = AudioSink* (*)(const char* name);
  const auto make = RuntimeModule::Function<MakeFn>(kFile, "velmora_sound_make", error);
  if (!make) return nullptr;
  std::unique_ptr<AudioSink> sink(make(name));
  if (!sink) error = std::string("no output \"") + name + "\" in " + kFile;
  return sink;
}
