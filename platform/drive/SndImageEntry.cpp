// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the image module (SndImageModule).
#include "platform/drive/SndImageFile.h"
#include "platform/module/ModuleEntry.h"

VELMORA_MODULE_VERSION

VELMORA_MODULE_ENTRY ImageFile* velmora_sndfile_open(const std::string& path, std::string& reason) {
  return SndImageFile::Open(path, reason).release();
}
