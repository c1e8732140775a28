// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/drive/ImageFile.h"

// Audio files of a cue sheet (WAVE, FLAC, Ogg, MP3 ...) are read by SndImageFile, in the
// image module (libvelmora-sndfile.so, RuntimeModule): libsndfile and its codecs are loaded
// only for a sheet that names such a file. Contract: any thread.
class SndImageModule {
 public:
  // As SndImageFile::Open; null with reason also when the module cannot be loaded.
  static std::unique_ptr<ImageFile> Open(const std::string& path, std::string& reason);
};
