// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/ArchiveModule.h"

#include "platform/module/RuntimeModule.h"

// Looks up the maker function by name in the archive library and hands the reader it allocates to
// a unique_ptr; a failed lookup gives null with the reason.
std::unique_ptr<SkinArchiveReader> ArchiveModule::Make(QString& reason) {
  using MakeFn = SkinArchiveReader* (*)();
  std::string why;
  const auto make =
      RuntimeModule::Function<MakeFn>("libvelmora-archive.so", "velmora_archive_make", why);
  if (!make) {
    reason =
        QStringLiteral("skin archives cannot be read here (%1)").arg(QString::fromStdString(why));
    return nullptr;
  }
  return std::unique_ptr<SkinArchiveReader>(make());
}
