// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer: the answer parser and name chooser on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "names/MusicBrainzAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const bool fuzzy : {false, true}) {
    MusicBrainzChoice choice;
    std::string why;
    MusicBrainzAnswer::Choose(body, "49HHV7Eb8UKF3aQiNmu1GR8vKTY-", 6, fuzzy, choice, why);
  }
  return 0;
}
