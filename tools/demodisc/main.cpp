// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-demodisc: synthesises the demo disc, demo.cue with one FLAC file per track.
//
//   velmora-demodisc --out DIR
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/demodisc/Arranger.h"
#include "tools/demodisc/Songs.h"
#include "tools/demodisc/Synth.h"

namespace {

// Renders each song through Arranger and Synth, writes it as a FLAC file and collects its track
// entry for the cue sheet, which is written last. A FLAC file that fails ends the run with code 1
// before the sheet is touched; wrong arguments give 2.
bool WriteFlac(const std::string& path, const std::vector<std::int16_t>& pcm) {
  SF_INFO info{};
  info.samplerate = Synth::kRate;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "velmora-demodisc: %s: %s\n", path.c_str(), sf_strerror(nullptr));
    return false;
  }
  // libsndfile counts frames, one sample per channel, so the interleaved data holds half as many.
  // A short count means failure.
  const auto frames = static_cast<sf_count_t>(pcm.size() / 2);
  const bool ok = sf_writef_short(file, pcm.data(), frames) == frames;
  if (!ok) std::fprintf(stderr, "velmora-demodisc: %s: %s\n", path.c_str(), sf_strerror(file));
  sf_close(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--out") {
    std::fprintf(stderr, "usage: velmora-demodisc --out DIR\n");
    return 2;
  }
  const std::string folder = argv[2];
  std::error_code ec;
  // An error is left for the first sf_open to report.
  std::filesystem::create_directories(folder, ec);

  std::string cue =
      "REM Synthesised for Velmora; free to use\nPERFORMER \"Velmora\"\n"
      "TITLE \"Velmora Demo Disc\"\n";
  int number = 1;
  for (const Songs::Song& song : Songs::All()) {
    Synth synth(Arranger::Seconds(song));
    Arranger::Render(song, synth);
    // The echo lasts three quarters of a beat, 0.625 s at 72 bpm. The fade is shorter than
    // kTailSeconds, so it starts after the last bar.
    synth.Finish(0.75 * 60.0 / song.bpm, 3.5);
    char name[32];
    std::snprintf(name, sizeof name, "demo-%02d.flac", number);
    if (!WriteFlac(folder + "/" + name, synth.Pcm())) return 1;
    // Every track has a file of its own and so starts at zero.
    cue += std::string("FILE \"") + name + "\" FLAC\n  TRACK " + (number < 10 ? "0" : "") +
           std::to_string(number) + " AUDIO\n    TITLE \"" + song.title +
           "\"\n    PERFORMER \"Velmora\"\n    INDEX 01 00:00:00\n";
    ++number;
  }
  // The sheet last: its time stamp tells the build that the whole disc is there.
  std::ofstream out(folder + "/demo.cue", std::ios::binary | std::ios::trunc);
  out << cue;
  // Closing flushes the data, so a failed write shows in the test below.
  out.close();
  if (!out) {
    std::fprintf(stderr, "velmora-demodisc: %s/demo.cue cannot be written\n", folder.c_str());
    return 1;
  }
  return 0;
}
