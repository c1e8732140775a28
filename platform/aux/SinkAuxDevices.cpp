// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/aux/SinkAuxDevices.h"

#include <cstring>

#include "platform/audio/AudioSink.h"

namespace {

// Answers the aux calls for a single device by passing its volume to and from the playback sink
// and by filling in a fixed capabilities record. The calls check the device id first and then the
// caller's pointer, before they reach the sink or write a result. The volume itself is kept by the
// sink, not here.
constexpr unsigned kDevice = 0;
constexpr char kDeviceName[] = "CD Audio";
// Capability bits of the record: a CD audio line with a volume per channel.
constexpr std::uint16_t kTechnologyCdAudio = 1;
constexpr std::uint32_t kSupportsVolume = 0x1;
constexpr std::uint32_t kSupportsLeftRight = 0x2;

}  // namespace

unsigned SinkAuxDevices::GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) {
  if (id != kDevice) return MMSYSERR_BADDEVICEID;
  if (!caps || size != sizeof(AuxCaps)) return MMSYSERR_INVALPARAM;
  *caps = AuxCaps{};
  caps->vDriverVersion = 0x0100;
  static_assert(sizeof(kDeviceName) <= sizeof(caps->szPname));
  // sizeof counts the terminating zero, so nine bytes are copied, which the assert above proves to
  // fit.
  std::memcpy(caps->szPname, kDeviceName, sizeof(kDeviceName));
  caps->wTechnology = kTechnologyCdAudio;
  caps->dwSupport = kSupportsVolume | kSupportsLeftRight;
  return MMSYSERR_NOERROR;
}

unsigned SinkAuxDevices::GetVolume(unsigned id, std::uint32_t* volume) {
  if (id != kDevice) return MMSYSERR_BADDEVICEID;
  if (!volume) return MMSYSERR_INVALPARAM;
  std::uint16_t left = 0;
  std::uint16_t right = 0;
  // Read into locals and then packed into one word: left 0x4000 and right 0xFFFF give 0xFFFF4000.
  sink_.GetVolume(left, right);
  *volume = static_cast<std::uint32_t>(left) | (static_cast<std::uint32_t>(right) << 16);
  return MMSYSERR_NOERROR;
}

unsigned SinkAuxDevices::SetVolume(unsigned id, std::uint32_t volume) {
  if (id != kDevice) return MMSYSERR_BADDEVICEID;
  // Undoes the packing of GetVolume, so a word read there can be passed back unchanged.
  sink_.SetVolume(static_cast<std::uint16_t>(volume & 0xFFFF),
                  static_cast<std::uint16_t>(volume >> 16));
  return MMSYSERR_NOERROR;
}
