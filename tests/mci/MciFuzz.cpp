// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: arbitrary bytes as commands to the device over a fake drive.
//
// Input: byte 0 picks the reply buffer size, byte 1 the disc and whether the device is opened
// first; the rest is split at newlines into commands, sent one after the other, with the clock
// moved on after each by an amount drawn from the command, so that playback states are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MciRig.h"

namespace {

constexpr std::size_t kReplySizes[] = {0, 1, 2, 5, 11, 64};
constexpr char kGuard = '\x5a';

CdToc DiscFor(unsigned pick) {
  switch (pick % 6) {
    case 0:
      return MemoryCdDrive::MakeToc({20665, 13500, 2260});
    case 1:
      return MemoryCdDrive::MakeToc({7500, 7500}, 4);
    case 2:
      return MemoryCdDrive::MakeToc({3000, 7500, 7500}, 1, {0});
    case 3:
      return MemoryCdDrive::MakeToc({7500, 7500, 3000}, 1, {2});
    case 4:
      return MemoryCdDrive::MakeToc({1});
    default:
      return CdToc{};  // unreadable nonsense
  }
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "mci_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t replySize = kReplySizes[data[0] % std::size(kReplySizes)];
  const unsigned setup = data[1];
  MciRig rig(DiscFor(setup));
  // Names for the first track only: "info" must keep to the list it has.
  if (setup & 0x20) rig.fake().SetCdText({"An Album", "A Band", {{"A Song", ""}}});
  if (setup & 0x80) rig.Send("open cdaudio");
  if (setup & 0x40) rig.fake().SetDiscPresent(false);

  const char* text = reinterpret_cast<const char*>(data + 2);
  const std::size_t length = size - 2;
  std::size_t at = 0;
  while (at <= length) {
    const void* newline = std::memchr(text + at, '\n', length - at);
    const std::size_t end =
        newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text) : length;
    const std::string command(text + at, end - at);

    char reply[80];
    std::memset(reply, kGuard, sizeof reply);
    const unsigned code =
        rig.mci.sendString(command.c_str(), replySize ? reply : nullptr, replySize);
    for (std::size_t i = replySize; i < sizeof reply; ++i)
      Check(reply[i] == kGuard, "reply written past its buffer");
    if (replySize > 0) Check(std::memchr(reply, '\0', replySize) != nullptr, "reply not ended");
    char message[128];
    Check(rig.mci.errorString(code, message, sizeof message), "code without a text");

    unsigned step = 0;
    for (char c : command) step = step * 31 + static_cast<unsigned char>(c);
    rig.Play(static_cast<int>(step % 40000));
    if (step % 17 == 0) rig.fake().SetDiscPresent(step % 2 == 0);
    at = end + 1;
  }
  return 0;
}
