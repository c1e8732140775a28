// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/drive/ImageFile.h"

// A raw sector file: BINARY (little-endian samples) or MOTOROLA (big-endian samples).
// Reads with pread, so concurrent reads need no lock.
class RawImageFile : public ImageFile {
 public:
  // Null with reason when the file cannot be opened or is not a regular file.
  static std::unique_ptr<RawImageFile> Open(const std::string& path, bool bigEndian,
                                            std::string& reason);
  ~RawImageFile() override;

  std::int64_t SizeBytes() const override { return size_; }
  int ReadSectors(std::int64_t byteOffset, int sectors, std::int16_t* out) override;

 private:
  RawImageFile(int fd, std::int64_t size, bool bigEndian)
      : fd_(fd), size_(size), bigEndian_(bigEndian) {}

  int fd_;
  std::int64_t size_;
  bool bigEndian_;
};
