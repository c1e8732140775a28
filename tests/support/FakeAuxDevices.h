// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/aux/AuxDevices.h"

// Aux devices held in a table; every call is logged so tests see which ids were addressed
// and which volumes were set. Capabilities must be asked with the full 48-byte record.
class FakeAuxDevices : public AuxDevices {
 public:
  struct Device {
    std::string name;  // up to 32 characters; exactly 32 leaves the field without a zero
    std::uint32_t volume = 0;
    unsigned capsResult = MMSYSERR_NOERROR;
    unsigned volumeResult = MMSYSERR_NOERROR;
  };

  // The one line a CD player usually finds: device 0, "CD Audio".
  static FakeAuxDevices CdAudio(std::uint32_t volume = 0) {
    FakeAuxDevices aux;
    aux.Add("CD Audio", volume);
    return aux;
  }

  void Add(std::string name, std::uint32_t volume = 0) {
    devices.push_back({std::move(name), volume});
  }

  unsigned GetNumDevs() override;
  unsigned GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) override;
  unsigned GetVolume(unsigned id, std::uint32_t* volume) override;
  unsigned SetVolume(unsigned id, std::uint32_t volume) override;

  std::vector<Device> devices;
  std::vector<unsigned> capsCalls;
  std::vector<unsigned> getCalls;
  std::vector<std::pair<unsigned, std::uint32_t>> setCalls;
  std::function<void(unsigned id, std::uint32_t volume)> onSetVolume;  // runs before a set
};
