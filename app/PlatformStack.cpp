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
  if (sink_.valid()) sink_.wait();
  // Users first: the device over the engine, the engine over the drive.
  aux_.reset();
  mci_.reset();
  engine_.reset();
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
    PhysicalCdDrive::Options options;
    if (!cl.speed.empty()) PhysicalCdDrive::ParseSpeed(cl.speed, options.speed);
    if (!cl.device.empty() && !PhysicalCdDrive::DriverFor(cl.device, options.driver, error))
      return false;
    drive_ = std::make_unique<PhysicalCdDrive>(cl.device, std::move(options));
  }
  clock_ = std::make_unique<SystemClock>();
  return true;
}

void PlatformStack::StartSound(const CommandLine& cl) {
  sink_ = std::async(std::launch::async, [preference = cl.sink, clock = clock_.get()] {
    std::string warning;  // already on stderr when set
    return OpenAudioSink(preference, warning, *clock);
  });
}

void PlatformStack::Finish() {
  engine_ = std::make_unique<PlaybackEngine>(*drive_, sink_.get(), *clock_);
  mci_ = std::make_unique<MciCdAudio>(*drive_, *engine_);
  aux_ = std::make_unique<SinkAuxDevices>(engine_->Sink());
}
