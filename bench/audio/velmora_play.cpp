// Plays generated audio through the engine and a sound output, for CPU measurements:
//   velmora_play [seconds] [auto|pulse|alsa|null]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/AudioSink.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "tests/audio/FakeCdDrive.h"

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string output = argc > 2 ? argv[2] : "pulse";
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: velmora_play [seconds] [auto|pulse|alsa|null]\n");
    return 2;
  }
  std::string warning;
  std::unique_ptr<AudioSink> sink = OpenAudioSink(output, warning);
  std::fprintf(stderr, "velmora_play: %d s through %s\n", seconds, sink->Name());
  const int sectors = seconds * CdDrive::kSectorsPerSecond;
  FakeCdDrive drive({0, sectors / 2}, sectors);
  SystemClock clock;
  PlaybackEngine engine(drive, std::move(sink), clock);
  engine.Play(0, sectors);
  while (engine.GetState() == PlaybackEngine::State::Playing) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::fprintf(stderr, "velmora_play: stopped at sector %d of %d%s\n", engine.Position(), sectors,
               engine.ReadFailed() ? " (read failed)" : "");
  return engine.Position() == sectors ? 0 : 1;
}
