// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The program's own modules, loaded at run time: back ends whose libraries (libpulse and
// ALSA, libcdio, libsndfile, libzip) are then loaded only when first needed, not while the
// program starts. A module is a file such as "libvelmora-sound.so", found through the
// program's run path (the build tree's module folder, or the package's private library folder
// beside the programs once installed), and exports extern "C" functions declared with
// VELMORA_MODULE_ENTRY (ModuleEntry.h).
//
// Contract: any thread. Each module is loaded at most once and stays loaded for the life of
// the process; one from another build of the program is refused.
class RuntimeModule {
 public:
  // The address of an exported function of the module, or null with the reason in error.
  static void* Symbol(const char* file, const char* symbol, std::string& error);

  template <typename Fn>
  static Fn Function(const char* file, const char* symbol, std::string& error) {
    return reinterpret_cast<Fn>(Symbol(file, symbol, error));
  }
};
