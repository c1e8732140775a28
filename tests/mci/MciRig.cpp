// SPDX-License-Identifier: GPL-3.0-or-later
#include "MciRig.h"

#include "platform/audio/NullSink.h"

// Builds the device under test from parts made in member order, so that each part can refer to the
// ones before it, then passes commands to the device as text and moves time by hand.
MciRig::MciRig(const CdToc& toc) : MciRig(std::make_unique<MemoryCdDrive>(toc)) {}

MciRig::MciRig(std::unique_ptr<CdDrive> drive)
    : owned(std::move(drive)),
      drive(*owned),
      engine(this->drive, std::make_unique<NullSink>(clock), clock),
      mci(this->drive, engine) {}

MciRig::~MciRig() = default;

std::string MciRig::Send(const std::string& command) {
  char reply[256];
  const unsigned code = mci.sendString(command.c_str(), reply, sizeof reply);
  if (code != 0) return "error " + std::to_string(code);
  return reply;
}

void MciRig::Play(int sectors) {
  // Rounds up so the clock does not stop short of the last sector: at 75 sectors a second, one
  // sector gives (1000000 + 74) / 75 = 13334 microseconds, not 13333.
  clock.Advance((static_cast<std::int64_t>(sectors) * 1000000 + CdDrive::kSectorsPerSecond - 1) /
                CdDrive::kSectorsPerSecond);
}
