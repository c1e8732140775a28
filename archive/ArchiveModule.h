// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

#include "archive/SkinArchiveReader.h"

// Skin archives are read by SkinArchive, in the archive module (libvelmora-archive.so,
// RuntimeModule): libzip, libdeflate and what they pull in are loaded the first time a skin
// archive is used, not while the program starts. Contract: any thread.
class ArchiveModule {
 public:
  // A new reader, not opened yet; null with the reason when the module cannot be loaded.
  static std::unique_ptr<SkinArchiveReader> Make(QString& reason);
};
