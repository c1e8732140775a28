// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive/SndImageModule.h"

#include "platform/module/RuntimeModule.h"

// Fetches the module's open function on each call and takes ownership of the raw pointer it
// returns; without that function the result is null.
std::unique_ptr<ImageFile> SndImageModule::Open(const std::string& path, std::string& reason) {
  using OpenFn = ImageFile* (*)(const std::string& path, std::string& reason);
  const auto open =
      RuntimeModule::Function<OpenFn>("libvelmora-sndfile.so", "velmora_sndfile_open", reason);
  if (!open) return nullptr;
  return std::unique_ptr<ImageFile>(open(path, reason));
}
