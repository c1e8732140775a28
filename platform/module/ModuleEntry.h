// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For a module's source: its exported functions are VELMORA_MODULE_ENTRY, and one file of
// each module says VELMORA_MODULE_VERSION once, which RuntimeModule checks on loading.
#define VELMORA_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#define VELMORA_MODULE_VERSION                                \
  VELMORA_MODULE_ENTRY const char* velmora_module_version() { \
    return VELMORA_VERSION;                                   \
  }
