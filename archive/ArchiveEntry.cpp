// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the archive module (ArchiveModule).
#include "archive/SkinArchive.h"
#include "platform/module/ModuleEntry.h"

VELMORA_MODULE_VERSION

// A new reader, owned by the caller.
VELMORA_MODULE_ENTRY SkinArchiveReader* velmora_archive_make() {
  return new SkinArchive();
}
