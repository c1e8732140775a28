/*
 * Stands in for a single aux device with id 0, refusing other ids, null output pointers and
 * undersized caps buffers, and reading back the last volume set.
 */
#include "tests/windows/FakeAux.h"

#include <cstring>

unsigned FakeAux::GetDevCaps(unsigned id, AuxCaps* caps, unsigned size) {
  if (id != 0 || !caps || size < sizeof(AuxCaps)) return MMSYSERR_BADDEVICEID;
  *caps = AuxCaps{};
  // The struct was zeroed above, so the byte left over terminates the name.
  std::strncpy(caps->szPname, "CD Audio", sizeof caps->szPname - 1);
  return MMSYSERR_NOERROR;
}

unsigned FakeAux::GetVolume(unsigned id, std::uint32_t* v) {
  if (id != 0 || !v) return MMSYSERR_BADDEVICEID;
  *v = volume;
  return MMSYSERR_NOERROR;
}

unsigned FakeAux::SetVolume(unsigned id, std::uint32_t v) {
  if (id != 0) return MMSYSERR_BADDEVICEID;
  volume = v;
  return MMSYSERR_NOERROR;
}
