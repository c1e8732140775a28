// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive/RawImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

// Serves runs of CD sectors from a plain file of 16-bit samples, handing them out in the machine's
// byte order. Open passes a descriptor and the size measured at that moment to the object, which
// closes the descriptor when destroyed. ReadSectors keeps no file position, takes the end of data
// from that size and returns how many sectors it filled.
std::unique_ptr<RawImageFile> RawImageFile::Open(const std::string& path, bool bigEndian,
                                                 std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<RawImageFile>(new RawImageFile(fd, st.st_size, bigEndian));
}

RawImageFile::~RawImageFile() {
  ::close(fd_);
}

int RawImageFile::ReadSectors(std::int64_t byteOffset, int sectors, std::int16_t* out) {
  if (sectors <= 0 || byteOffset < 0) return 0;
  const std::int64_t wanted = static_cast<std::int64_t>(sectors) * kSectorBytes;
  const std::int64_t present = std::clamp<std::int64_t>(size_ - byteOffset, 0, wanted);
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  std::int64_t got = 0;
  while (got < present) {
    const ssize_t n = ::pread(fd_, bytes + got, static_cast<std::size_t>(present - got),
                              static_cast<off_t>(byteOffset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  int whole = static_cast<int>(got / kSectorBytes);
  // All the file holds here was read, so the rest becomes silence and the full count is returned,
  // even wholly past the end. A read cut short counts whole sectors only.
  if (got == present) {
    std::memset(bytes + got, 0, static_cast<std::size_t>(wanted - got));
    whole = sectors;
  }
  const bool swap = bigEndian_ != (std::endian::native == std::endian::big);
  if (swap) {
    const std::size_t samples = static_cast<std::size_t>(whole) * kSectorSamples;
    for (std::size_t i = 0; i < samples; ++i) {
      // Unsigned, so the right shift brings in no sign bits: 0x80FF becomes 0xFF80.
      const auto v = static_cast<std::uint16_t>(out[i]);
      out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((v << 8) | (v >> 8)));
    }
  }
  return whole;
}
