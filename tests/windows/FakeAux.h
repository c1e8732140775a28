#pragma once

#include <cstdint>

#include "platform/aux/AuxDevices.h"

// One aux device named "CD Audio" holding one volume.
class FakeAux : public AuxDevices {
 public:
  unsigned GetNumDevs() override { return 1; }
  unsigned GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) override;
  unsigned GetVolume(unsigned id, std::uint32_t* volume) override;
  unsigned SetVolume(unsigned id, std::uint32_t volume) override;

  std::uint32_t volume = 0;
};
