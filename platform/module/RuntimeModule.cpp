#include "platform/module/RuntimeModule.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Loaded {
  void* handle = nullptr;
  std::string error;
};

Loaded LoadChecked(const char* file) {
  Loaded loaded;
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    loaded.error = why ? why : std::string("cannot load ") + file;
    return loaded;
  }
  using VersionFn = const char* (*)();
  const auto version = reinterpret_cast<VersionFn>(::dlsym(handle, "velmora_module_version"));
  if (!version || std::strcmp(version(), VELMORA_VERSION) != 0) {
    loaded.error = std::string(file) + " is not the one of this build of the program";
    ::dlclose(handle);
    return loaded;
  }
  loaded.handle = handle;
  return loaded;
}

}  // namespace

void* RuntimeModule::Symbol(const char* file, const char* symbol, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, Loaded> modules;
  std::lock_guard lock(mutex);
  auto it = modules.find(file);
  if (it == modules.end()) it = modules.emplace(file, LoadChecked(file)).first;
  const Loaded& loaded = it->second;
  if (!loaded.handle) {
    error = loaded.error;
    return nullptr;
  }
  void* address = ::dlsym(loaded.handle, symbol);
  if (!address) error = std::string(file) + " has no " + symbol;
  return address;
}
