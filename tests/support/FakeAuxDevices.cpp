// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeAuxDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// Answers the aux calls from the devices table, where a device's index is its id. Calls that take
// an id log it before any check, so refused calls are on record too, and an id past the end gives
// MMSYSERR_BADDEVICEID.
unsigned FakeAuxDevices::GetNumDevs() {
  return static_cast<unsigned>(devices.size());
}

unsigned FakeAuxDevices::GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) {
  capsCalls.push_back(id);
  EXPECT_EQ(size, 48u);
  if (id >= devices.size() || !caps || size < sizeof(AuxCaps)) return MMSYSERR_BADDEVICEID;
  const Device& d = devices[id];
  if (d.capsResult != MMSYSERR_NOERROR) {
    std::memset(caps->szPname, 'C', sizeof caps->szPname);  // junk a failed call may leave
    caps->szPname[1] = 'D';
    return d.capsResult;
  }
  *caps = AuxCaps{};
  // A name of full field length leaves no terminating zero; a shorter one is followed by the zeros
  // of the reset above.
  std::memcpy(caps->szPname, d.name.data(), std::min(d.name.size(), sizeof caps->szPname));
  return MMSYSERR_NOERROR;
}

unsigned FakeAuxDevices::GetVolume(unsigned id, std::uint32_t* volume) {
  getCalls.push_back(id);
  if (id >= devices.size() || !volume) return MMSYSERR_BADDEVICEID;
  if (devices[id].volumeResult != MMSYSERR_NOERROR) return devices[id].volumeResult;
  *volume = devices[id].volume;
  return MMSYSERR_NOERROR;
}

unsigned FakeAuxDevices::SetVolume(unsigned id, std::uint32_t volume) {
  setCalls.emplace_back(id, volume);
  // Runs ahead of the range check and the store, so the hook still finds the old volume in devices
  // and is called for unknown ids too.
  if (onSetVolume) onSetVolume(id, volume);
  if (id >= devices.size()) return MMSYSERR_BADDEVICEID;
  devices[id].volume = volume;
  return MMSYSERR_NOERROR;
}
