// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/aux/AuxDevices.h"

class AudioSink;

// One aux device, 0, "CD Audio": the volume of the playback engine's own output, per
// channel. On the sound server that is the stream's volume (what the system mixer shows); on
// ALSA and the null sink a software gain. Every call answers from the sink's cached state and
// returns at once. The sink must outlive this object.
class SinkAuxDevices : public AuxDevices {
 public:
  explicit SinkAuxDevices(AudioSink& sink) : sink_(sink) {}

  unsigned GetNumDevs() override { return 1; }
  // MMSYSERR_BADDEVICEID for any id but 0; MMSYSERR_INVALPARAM for a null record or a size
  // other than the record's 48 bytes. Nothing is written on failure.
  unsigned GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) override;
  unsigned GetVolume(unsigned id, std::uint32_t* volume) override;
  unsigned SetVolume(unsigned id, std::uint32_t volume) override;

 private:
  AudioSink& sink_;
};
