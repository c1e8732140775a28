// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry for the cue-sheet reader and the disc layout (built with -DVELMORA_FUZZ=ON).
// Sheets that name a.bin, b.wav or c.flac find small files of those names.
//   build-fuzz/tests/drive/velmora_cue_fuzz -max_total_time=60 corpus/
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive/CueDisc.h"
#include "platform/drive/CueSheet.h"
#include "tools/discgen/DiscImageWriter.h"
#include "tools/discgen/TempFolder.h"

namespace {

// Feeds arbitrary bytes through parsing, disc building and sector reads. Input that fails to parse
// or build ends the run early; a built disc has each track start checked against the lead-out and
// is read across those starts and the lead-out itself. The folder of small images is written once
// per process and shared by later runs, so only the sheet changes between them.
const std::string& Folder() {
  static TempFolder folder("cuefuzz");
  static const bool written = [] {
    std::string error;
    DiscImageWriter::Spec spec;
    spec.tracks = {{.sectors = 90}};
    spec.name = "a";
    DiscImageWriter::Write(spec, folder.Path(), error);
    spec.name = "b";
    spec.format = DiscImageWriter::Format::Wave;
    DiscImageWriter::Write(spec, folder.Path(), error);
    spec.name = "c";
    spec.format = DiscImageWriter::Format::Flac;
    DiscImageWriter::Write(spec, folder.Path(), error);
    return true;
  }();
  (void)written;
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CueSheet sheet;
  std::string error;
  if (!CueSheet::Parse(text, "fuzz.cue", sheet, error)) return 0;
  const auto disc = CueDisc::Build(sheet, Folder(), "fuzz.cue", error);
  if (!disc) return 0;
  const CdToc& toc = disc->Toc();
  std::vector<std::int16_t> buffer(1176 * 8);
  for (const CdTrackInfo& track : toc.tracks) {
    // Begins four sectors early: for a track at sector 0 the read covers -4 to 3, so negative
    // sectors must be coped with.
    disc->Read(track.startSector - 4, 8, buffer.data());
    if (track.startSector < 0 || track.startSector >= toc.leadOutSector) __builtin_trap();
  }
  // Three sectors lie before the lead-out and five past it.
  disc->Read(toc.leadOutSector - 3, 8, buffer.data());
  return 0;
}
