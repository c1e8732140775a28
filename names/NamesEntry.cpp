// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the names module (NamesModule).
#include "names/NamesConfig.h"
#include "names/NetworkDiscNames.h"
#include "platform/module/ModuleEntry.h"

VELMORA_MODULE_VERSION

// The lookup configured from the environment, owned by the caller.
VELMORA_MODULE_ENTRY DiscNames* velmora_names_make() {
  return new NetworkDiscNames(NamesConfig::FromEnvironment());
}
