// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cd/CdImageRig.h"

#include "platform/audio/NullSink.h"
#include "platform/vcl/TTimer.h"
#include "tools/discgen/DiscImageWriter.h"

CdImageRig::CdImageRig(int tracks, int seconds) {
  DiscImageWriter::Spec spec;
  spec.tracks.assign(static_cast<std::size_t>(tracks),
                     DiscImageWriter::Track{.sectors = seconds * CdDrive::kSectorsPerSecond});
  const std::string cue = DiscImageWriter::Write(spec, folder.Path(), error_);
  // A failed step returns early with the later pointers still null, so check Error() before
  // calling Tick or Second.
  if (cue.empty()) return;
  drive = CueImageDrive::Open(cue, error_);
  if (!drive) return;
  // Each layer is built on the one before, so this order is fixed.
  engine = std::make_unique<PlaybackEngine>(*drive, std::make_unique<NullSink>(clock), clock);
  device = std::make_unique<MciCdAudio>(*drive, *engine);
  mci = std::make_unique<FakeMci>(*device);
  cd = std::make_unique<TAudioCD>(*mci, aux);
}

// The device object goes first: its destructor still talks to the drive.
CdImageRig::~CdImageRig() {
  cd.reset();
}

void CdImageRig::Tick() {
  cd->pollTimer->Fire();
}

void CdImageRig::Second() {
  // The clock moves first, so the poll sees the position after that second, not before it.
  clock.Advance(1000000);
  Tick();
}
