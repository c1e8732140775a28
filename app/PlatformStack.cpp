#include "app/PlatformStack.h"

#include "app/CommandLine.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "platform/aux/SinkAuxDevices.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/drive/PhysicalCdDrive.h"
#include "platform/mci/MciCdAudio.h"

PlatformStack::PlatformStack() = default;

PlatformStack::~PlatformStack() {
  // Users first: the device over the engine, the engine over the drive.
  aux_.reset();
  mci_.reset();
  engine_.reset();
  sink_.reset();  // never handed over when start-up ended early
  clock_.reset();
  drive_.reset();
}

bool PlatformStack::Open(const CommandLine& cl, std::string& error) {
  if (!cl.disc.empty()) {
    std::string why;
    drive_ = CueImageDrive::Open(cl.disc, why);
    if (!drive_) {
      error = "cannot open the disc image: " + why;
      return false;
    }
  } else {
    // No drive at all is not an error: the player shows NO MEDIA PRESENT and waits.
    drive_ = std::make_unique<PhysicalCdDrive>(cl.device);
  }
  clock_ = std::make_unique<SystemClock>();
  return true;
}

void PlatformStack::StartSound(const CommandLine& cl) {
  std::string warning;  // said on stderr by the sink itself
  sink_ = OpenAudioSink(cl.sink, warning, *clock_);
}

void PlatformStack::Finish() {
  engine_ = std::make_unique<PlaybackEngine>(*drive_, std::move(sink_), *clock_);
  mci_ = std::make_unique<MciCdAudio>(*drive_, *engine_);
  aux_ = std::make_unique<SinkAuxDevices>(engine_->Sink());
}
