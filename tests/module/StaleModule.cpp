// SPDX-License-Identifier: GPL-3.0-or-later
// A module as another build of the program would leave it: the loader must refuse it.
#include "platform/module/ModuleEntry.h"

VELMORA_MODULE_VERSION

VELMORA_MODULE_ENTRY int velmora_stale_answer() {
  return 42;
}
