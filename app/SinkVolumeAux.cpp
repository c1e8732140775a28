/*
 * Serves aux calls for device 0 by checking the arguments, then passing the volume to or from the
 * sink.
 */
#include "app/SinkVolumeAux.h"

#include <cstring>

#include "platform/audio/AudioSink.h"

unsigned SinkVolumeAux::GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) {
  if (id != 0) return MMSYSERR_BADDEVICEID;
  if (!caps || size < sizeof(AuxCaps)) return MMSYSERR_INVALPARAM;
  *caps = AuxCaps{};
  // The structure was zeroed above, so stopping one byte short keeps the name terminated.
  std::strncpy(caps->szPname, "CD Audio", sizeof caps->szPname - 1);
  return MMSYSERR_NOERROR;
}

unsigned SinkVolumeAux::GetVolume(unsigned id, std::uint32_t* volume) {
  if (id != 0) return MMSYSERR_BADDEVICEID;
  if (!volume) return MMSYSERR_INVALPARAM;
  std::uint16_t left = 0, right = 0;
  sink_.GetVolume(left, right);
  *volume = left | (static_cast<std::uint32_t>(right) << 16);
  return MMSYSERR_NOERROR;
}

unsigned SinkVolumeAux::SetVolume(unsigned id, std::uint32_t volume) {
  if (id != 0) return MMSYSERR_BADDEVICEID;
  // Left is the low word, right the high: 0x8000FFFF gives left 0xFFFF and right 0x8000.
  sink_.SetVolume(static_cast<std::uint16_t>(volume & 0xFFFF),
                  static_cast<std::uint16_t>(volume >> 16));
  return MMSYSERR_NOERROR;
}
