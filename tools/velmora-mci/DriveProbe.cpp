// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/velmora-mci/DriveProbe.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/drive/PhysicalCdDrive.h"

namespace {

// Disc time of a sector, with the two-second lead-in: sector 0 is 00:02:00.
std::string Msf(int sector) {
  // The 150 added frames are the two seconds at 75 frames each; sector 16000 becomes 16150 frames
  // and prints as 03:35:25.
  const int frames = sector + 150;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / (75 * 60), frames / 75 % 60,
                frames % 75);
  return text;
}

// Takes a difference between two sectors, not a position, so no lead-in is added: 4500 sectors
// print as 01:00:00.
std::string Length(int sectors) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", sectors / (75 * 60), sectors / 75 % 60,
                sectors % 75);
  return text;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

int DriveProbe::Run(PhysicalCdDrive& drive, int speed, bool image, std::FILE* out) {
  // This copy is taken before the audio read, so it serves the device, tray and media lines only;
  // the speed is asked for again at the end.
  const PhysicalCdDrive::Status status = drive.Refresh();
  std::fprintf(out, "device: %s\n", status.source.empty() ? "none" : status.source.c_str());
  if (!status.problem.empty()) std::fprintf(out, "problem: %s\n", status.problem.c_str());
  std::fprintf(out, "tray: %s\n", status.doorOpen ? "open" : "closed");
  std::fprintf(out, "media: %s\n", status.discPresent ? "present" : "none");

  CdToc toc;
  // Without a disc ReadToc isn't called at all. Leaving here also drops the CD-Text, paranoia and
  // speed lines, and the code below relies on at least one track, because it calls front().
  if (!status.discPresent || !drive.ReadToc(toc)) {
    std::fprintf(out, "toc: none\n");
    std::fflush(out);
    return 1;
  }
  std::fprintf(out, "toc: %zu tracks, first %d, lead-out %s (sector %d)\n", toc.tracks.size(),
               toc.tracks.front().number, Msf(toc.leadOutSector).c_str(), toc.leadOutSector);
  for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
    const CdTrackInfo& track = toc.tracks[i];
    // A track lasts until the next one starts, so any gap between them counts towards the earlier
    // track; the last one ends at the lead-out.
    const int end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].startSector : toc.leadOutSector;
    std::fprintf(out, "track %d: %s, start %s (sector %d), length %s\n", track.number,
                 !track.audio        ? "data"
                 : track.preEmphasis ? "audio, pre-emphasis"
                                     : "audio",
                 Msf(track.startSector).c_str(), track.startSector,
                 Length(end - track.startSector).c_str());
  }

  const CdText text = drive.ReadCdText();
  if (text.Empty()) {
    std::fprintf(out, "cd-text: none\n");
  } else {
    std::fprintf(out, "cd-text: title %s, performer %s\n", Quoted(text.title).c_str(),
                 Quoted(text.performer).c_str());
    // Stops at the shorter of the two lists, since entries are paired by index and the track
    // number comes from the table of contents.
    for (std::size_t i = 0; i < text.tracks.size() && i < toc.tracks.size(); ++i) {
      std::fprintf(out, "cd-text track %d: title %s, performer %s\n", toc.tracks[i].number,
                   Quoted(text.tracks[i].title).c_str(), Quoted(text.tracks[i].performer).c_str());
    }
  }

  // Stays 1 for a leading data track and for a short read; just a complete read clears it.
  int result = 1;
  const CdTrackInfo& first = toc.tracks.front();
  if (!first.audio) {
    std::fprintf(out, "paranoia: track %d is data, not read\n", first.number);
  } else {
    // Ten seconds, or less where the audio ends sooner (the disc, or a data track).
    int audioEnd = toc.leadOutSector;
    for (const CdTrackInfo& track : toc.tracks) {
      if (!track.audio && track.startSector > first.startSector) {
        audioEnd = track.startSector;
        break;
      }
    }
    // With track 1 at sector 0 and a data track at 600, this gives min(750, 600) = 600 sectors.
    const int wanted = std::min(kProbeSectors, audioEnd - first.startSector);
    // One sector of CD audio is 2352 bytes, which is 1176 16-bit samples with both channels
    // counted.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(wanted) * 1176);
    const auto start = std::chrono::steady_clock::now();
    const int read = drive.ReadAudio(first.startSector, wanted, samples.data());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 75 sectors are one second of sound, so 750 sectors in 2.5 s give 4.0x. A measured time of
    // zero prints 0.0 rather than dividing by it.
    std::fprintf(out, "paranoia: %s, %d of %d sectors from track %d in %.2f s (%.1fx real time)\n",
                 read == wanted ? "ok" : "short", read, wanted, first.number, seconds,
                 seconds > 0 ? read / 75.0 / seconds : 0.0);
    if (read == wanted) result = 0;
  }

  // Read after the audio, because the speed reported is the one set for that read. The order of
  // the cases matters: an image hides any speed asked for, and 0 means that none was.
  const int set = drive.LastStatus().speedSet;
  if (image) {
    std::fprintf(out, "speed: none (a disc image)\n");
  } else if (speed == 0) {
    std::fprintf(out, "speed: left alone (--speed max)\n");
  } else if (set > 0) {
    std::fprintf(out, "speed: %dx while reading audio, the fastest again on close\n", set);
  } else {
    std::fprintf(out, "speed: %dx asked, not taken by the drive\n", speed);
  }
  std::fflush(out);
  return result;
}
