// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/module/RuntimeModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Loaded {
  void* handle = nullptr;
  std::string error;
};

// The folders the program's own libraries are looked for in: its run path first. dlopen of a
// bare name would search the run path of the object that calls it, which is not the program
// when a sanitizer's interceptor stands in between; so the folders are asked for once and the
// module opened by its full path.
std::vector<std::string> ProgramSearchPath() {
  std::vector<std::string> dirs;
  void* self = ::dlopen(nullptr, RTLD_LAZY);
  Dl_serinfo size{};
  if (!self || ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) return dirs;
  std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
  auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
  *info = size;
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, info) != 0 || ::dlinfo(self, RTLD_DI_SERINFO, info) != 0)
    return dirs;
  for (unsigned i = 0; i < info->dls_cnt; ++i) dirs.emplace_back(info->dls_serpath[i].dls_name);
  return dirs;
}

void* Open(const char* file) {
  // Never destroyed, as the table below.
  static const auto* dirs = new std::vector<std::string>(ProgramSearchPath());
  for (const std::string& dir : *dirs) {
    const std::string path = dir + "/" + file;
    if (::access(path.c_str(), F_OK) == 0) return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return ::dlopen(file, RTLD_NOW | RTLD_LOCAL);  // not found: the loader's own search and words
}

Loaded LoadChecked(const char* file) {
  Loaded loaded;
  void* handle = Open(file);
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
  // Never destroyed: a loader left running on a detached thread may still be looking in it
  // while the process exits.
  static std::mutex mutex;
  static auto* modules = new std::map<std::string, Loaded>;
  std::lock_guard lock(mutex);
  auto it = modules->find(file);
  if (it == modules->end()) it = modules->emplace(file, LoadChecked(file)).first;
  const Loaded& loaded = it->second;
  if (!loaded.handle) {
    error = loaded.error;
    return nullptr;
  }
  void* address = ::dlsym(loaded.handle, symbol);
  if (!address) error = std::string(file) + " has no " + symbol;
  return address;
}
