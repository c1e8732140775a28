// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/audio/RawFileDrive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

// Serves a file of raw audio sectors as a disc with one track; the constructor opens it and counts
// its whole sectors, and reads yield nothing unless Ok() holds.
RawFileDrive::RawFileDrive(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
    sectors_ = static_cast<int>(st.st_size / kSectorBytes);
  }
}

RawFileDrive::~RawFileDrive() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawFileDrive::ReadToc(CdToc& toc) {
  if (!Ok()) return false;
  toc.tracks = {{1, 0, true}};
  toc.leadOutSector = sectors_;
  return true;
}

int RawFileDrive::ReadAudio(int sector, int count, std::int16_t* out) {
  if (!Ok() || sector < 0 || count <= 0 || sector >= sectors_) return 0;
  // Clipped at the end: of 100 sectors, 10 asked for from 95 give 5.
  const int n = std::min(count, sectors_ - sector);
  const ssize_t want = static_cast<ssize_t>(n) * kSectorBytes;
  const ssize_t got =
      ::pread(fd_, out, static_cast<std::size_t>(want), static_cast<off_t>(sector) * kSectorBytes);
  // A partly read last sector is not counted; errors give 0.
  return got <= 0 ? 0 : static_cast<int>(got / kSectorBytes);
}
