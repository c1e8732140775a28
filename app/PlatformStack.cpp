// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlatformStack.h"

#include "app/CommandLine.h"
#include "app/DriveSlot.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/OpenAudioSink.h"
#include "platform/audio/PlaybackEngine.h"
#include "platform/audio/SystemClock.h"
#include "platform/aux/SinkAuxDevices.h"
#include "platform/drive/CueImageDrive.h"
#include "platform/drive/PhysicalCdDrive.h"
#include "platform/mci/MciCdAudio.h"

// Builds the drive, clock, sound output, engine and devices in stages. Open supplies the drive and
// clock, StartSound makes the sink on that clock, and Finish moves the sink into the engine and
// puts the CD and aux devices over it. SwitchDrive changes only the drive inside the slot, so what
// was built on the slot stays in place.
PlatformStack::PlatformStack() = default;

CdDrive* PlatformStack::Drive() const {
  return drive_.get();
}

PlatformStack::~PlatformStack() {
  Close();
}

void PlatformStack::Close() {
  // Users first: the device over the engine, the engine over the drive.
  aux_.reset();
  mci_.reset();
  engine_.reset();
  sink_.reset();  // never handed over when start-up ended early
  clock_.reset();
  drive_.reset();
}

namespace {

// A disc image wins: with both disc and device given, device and speed are ignored. Null means
// failure, with the reason in error.
std::unique_ptr<CdDrive> openDrive(const std::string& disc, const std::string& device,
                                   const std::string& speed, std::string& error) {
  if (disc.empty()) {
    // No drive at all is not an error: the player shows NO MEDIA PRESENT and waits.
    PhysicalCdDrive::Options options;
    if (!speed.empty()) PhysicalCdDrive::ParseSpeed(speed, options.speed);
    // An empty device skips this lookup, so options.driver keeps its default.
    if (!device.empty() && !PhysicalCdDrive::DriverFor(device, options.driver, error))
      return nullptr;
    return std::make_unique<PhysicalCdDrive>(device, std::move(options));
  }
  std::string why;
  std::unique_ptr<CdDrive> drive = CueImageDrive::Open(disc, why);
  if (!drive) error = "cannot open the disc image: " + why;
  return drive;
}

}  // namespace

bool PlatformStack::Open(const CommandLine& cl, std::string& error) {
  speed_ = cl.speed;
  // Only the exact word "off" disables it; an empty value leaves it on.
  deemphasis_ = cl.deemphasis != "off";
  std::unique_ptr<CdDrive> drive = openDrive(cl.disc, cl.device, speed_, error);
  if (!drive) return false;
  drive_ = std::make_unique<DriveSlot>(std::move(drive));
  clock_ = std::make_unique<SystemClock>();
  return true;
}

bool PlatformStack::SwitchDrive(const std::string& disc, const std::string& device,
                                std::string& error, const std::function<void()>& stop) {
  std::unique_ptr<CdDrive> drive = openDrive(disc, device, speed_, error);
  if (!drive) return false;
  stop();
  drive_->Replace(std::move(drive));
  return true;
}

void PlatformStack::StartSound(const CommandLine& cl) {
  std::string warning;  // said on stderr by the sink itself
  sink_ = OpenAudioSink(cl.sink, warning, *clock_, /*connectLater=*/true);
}

void PlatformStack::ConnectSound() {
  // Finish has emptied sink_, so the sink is reached through the engine; before Finish this does
  // nothing.
  if (engine_) engine_->Sink().Connect();
}

void PlatformStack::Finish() {
  // The engine takes ownership of the sink here, which is why the aux devices below ask the engine
  // for it.
  engine_ = std::make_unique<PlaybackEngine>(*drive_, std::move(sink_), *clock_);
  engine_->SetDeemphasis(deemphasis_);
  mci_ = std::make_unique<MciCdAudio>(*drive_, *engine_);
  aux_ = std::make_unique<SinkAuxDevices>(engine_->Sink());
}
