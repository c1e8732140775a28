// SPDX-License-Identifier: GPL-3.0-or-later
// Plays generated audio through the engine and a sound output, for CPU measurements:
//   velmora_play [seconds] [auto|pulse|alsa|null]      plays a generated disc
//   velmora_play --write-raw FILE [seconds]            writes that audio as raw s16le stereo
//   velmora_play --raw FILE [auto|pulse|alsa|null]     plays such a file as a one-track disc
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/audio/RawFileDrive.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "tests/audio/FakeCdDrive.h"

namespace {

int WriteRaw(const char* path, int seconds) {
  const int sectors = seconds * CdDrive::kSectorsPerSecond;
  FakeCdDrive drive({0}, sectors);
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  std::vector<std::int16_t> buffer(CdDrive::kSectorBytes / 2);
  for (int s = 0; s < sectors; ++s) {
    drive.ReadAudio(s, 1, buffer.data());
    std::fwrite(buffer.data(), 2, buffer.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

int Play(CdDrive& drive, int sectors, const std::string& output) {
  std::string warning;
  std::unique_ptr<AudioSink> sink = OpenAudioSink(output, warning);
  sink->AwaitFirstAttempt(10000);  // so that the name says what plays
  std::fprintf(stderr, "velmora_play: %d sectors through %s\n", sectors, sink->Name());
  SystemClock clock;
  PlaybackEngine engine(drive, std::move(sink), clock);
  engine.Play(0, sectors);
  while (engine.GetState() == PlaybackEngine::State::Playing) {
    std::this_thread::sleep_for(std::chrono::seconds(1));  // as the player's own poll
  }
  std::fprintf(stderr, "velmora_play: stopped at sector %d of %d%s\n", engine.Position(), sectors,
               engine.ReadFailed() ? " (read failed)" : "");
  return engine.Position() == sectors ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--write-raw") == 0) {
    return WriteRaw(argv[2], argc > 3 ? std::atoi(argv[3]) : 30);
  }
  if (argc > 2 && std::strcmp(argv[1], "--raw") == 0) {
    RawFileDrive drive(argv[2]);
    if (!drive.Ok() || drive.Sectors() == 0) {
      std::fprintf(stderr, "velmora_play: cannot read %s\n", argv[2]);
      return 2;
    }
    return Play(drive, drive.Sectors(), argc > 3 ? argv[3] : "pulse");
  }
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: velmora_play [seconds] [auto|pulse|alsa|null]\n");
    return 2;
  }
  const int sectors = seconds * CdDrive::kSectorsPerSecond;
  FakeCdDrive drive({0, sectors / 2}, sectors);
  return Play(drive, sectors, argc > 2 ? argv[2] : "pulse");
}
