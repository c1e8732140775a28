// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/DiscIdentifier.h"

#include <discid/discid.h>

#include <memory>

namespace {

// Sector 0 of our tables is MSF 00:02:00; the ID counts from 00:00:00.
constexpr int kLeadIn = 150;
// Between an Enhanced CD's audio session and its data session: lead-out, lead-in and pregap.
constexpr int kSessionGap = 11400;

}  // namespace

bool DiscIdentifier::Compute(const CdToc& toc, DiscIdentity& out) {
  out = DiscIdentity();
  std::size_t audio = toc.tracks.size();
  while (audio > 0 && !toc.tracks[audio - 1].audio) --audio;
  if (audio == 0) return false;
  int leadOut = toc.leadOutSector;
  if (audio < toc.tracks.size()) {
    const int dataStart = toc.tracks[audio].startSector;
    leadOut = dataStart - kSessionGap;
    // A disc image may keep the data track right after the audio, without the gap: no real
    // disc's audio session ends before its last track starts.
    if (leadOut <= toc.tracks[audio - 1].startSector) leadOut = dataStart;
  }
  const int first = toc.tracks.front().number;
  const int last = toc.tracks[audio - 1].number;
  if (first < 1 || last > 99 || last - first + 1 != static_cast<int>(audio)) return false;
  int offsets[100] = {};
  offsets[0] = leadOut + kLeadIn;
  for (std::size_t i = 0; i < audio; ++i) {
    const CdTrackInfo& t = toc.tracks[i];
    if (t.number != first + static_cast<int>(i) || t.startSector < 0) return false;
    if (i > 0 && t.startSector <= toc.tracks[i - 1].startSector) return false;
    offsets[t.number] = t.startSector + kLeadIn;
  }
  if (offsets[0] <= offsets[last]) return false;
  std::unique_ptr<DiscId, decltype(&discid_free)> disc(discid_new(), &discid_free);
  if (!disc || !discid_put(disc.get(), first, last, offsets)) return false;
  out.id = discid_get_id(disc.get());
  out.toc = discid_get_toc_string(disc.get());
  for (char& c : out.toc)
    if (c == ' ') c = '+';
  out.audioTracks = static_cast<int>(audio);
  return Plausible(out.id);
}

bool DiscIdentifier::Plausible(const std::string& text) {
  if (text.size() != 28) return false;
  for (const char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}
