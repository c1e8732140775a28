// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Result codes of the aux calls.
enum : unsigned { MMSYSERR_NOERROR = 0, MMSYSERR_BADDEVICEID = 2, MMSYSERR_INVALPARAM = 11 };

// Capabilities record; only the name is used. 48 bytes, as the callers pass it.
struct AuxCaps {
  std::uint16_t wMid = 0;
  std::uint16_t wPid = 0;
  std::uint32_t vDriverVersion = 0;
  char szPname[32] = {};
  std::uint16_t wTechnology = 0;
  std::uint16_t wReserved1 = 0;
  std::uint32_t dwSupport = 0;
};
static_assert(sizeof(AuxCaps) == 48);

// Auxiliary audio devices: count, capabilities, volume (left word low, right word high).
// Contract: UI thread; every call returns at once (GetVolume never waits on a sound server).
class AuxDevices {
 public:
  virtual ~AuxDevices() = default;
  virtual unsigned GetNumDevs() = 0;
  virtual unsigned GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) = 0;
  virtual unsigned GetVolume(unsigned id, std::uint32_t* volume) = 0;
  virtual unsigned SetVolume(unsigned id, std::uint32_t volume) = 0;
};
