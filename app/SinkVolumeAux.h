#pragma once

#include "platform/aux/AuxDevices.h"

class AudioSink;

// One aux device, "CD Audio": the volume of the player's own output, per channel, through the
// sink (the sound server's stream volume, or a software gain). Stands in until the platform's
// aux library provides its own.
// Contract: UI thread; the sink outlives the object.
class SinkVolumeAux : public AuxDevices {
 public:
  explicit SinkVolumeAux(AudioSink& sink) : sink_(sink) {}
  unsigned GetNumDevs() override { return 1; }
  unsigned GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) override;
  unsigned GetVolume(unsigned id, std::uint32_t* volume) override;
  unsigned SetVolume(unsigned id, std::uint32_t volume) override;

 private:
  AudioSink& sink_;
};
