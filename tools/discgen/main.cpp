// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-discgen: writes a test disc image (cue sheet plus BIN, WAV, FLAC or AIFF files).
//
//   velmora-discgen --out DIR [--name NAME] [--format bin|motorola|wav|flac|aiff]
//                   --tracks 5,3,7.5 [--per-track] [--pregap 2] [--pregaps 0,2,1]
//                   [--pregap-kind index0|silence|previous] [--data 3] [--first-track 4]
//                   [--sheet cue|toc] [--title TEXT] [--performer TEXT] [--pre-emphasis 2]
//
// Lengths are seconds; a number ending in f counts sectors (75 a second): --tracks 300f,4.
// --pregap gives every track but the first a pregap; --pregaps sets each track's own.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/discgen/DiscImageWriter.h"

namespace {

// Builds a disc spec from command-line options and hands it to DiscImageWriter::Write. Options are
// gathered first, with the track, gap and flag lists kept as text; only then are tracks created,
// their own pregaps applied and the data and pre-emphasis flags set, so the options can come in
// any order. Bad arguments end in Usage, which prints the message and syntax to stderr and yields
// exit status 2. A spec or file that Write refuses gives status 1, and success prints the sheet's
// path to stdout.
int Usage(const char* message) {
  std::fprintf(stderr, "velmora-discgen: %s\n", message);
  std::fprintf(stderr,
               "usage: velmora-discgen --out DIR [--name NAME] "
               "[--format bin|motorola|wav|flac|aiff] --tracks LEN,LEN,... [--per-track]\n"
               "       [--pregap LEN] [--pregaps LEN,...] [--pregap-kind index0|silence|previous]\n"
               "       [--data N,...] [--first-track N] [--sheet cue|toc] [--title TEXT]\n"
               "       [--performer TEXT] [--pre-emphasis N,...]\n"
               "LEN is seconds (7.5) or sectors with an f suffix (300f)\n");
  return 2;
}

// Seconds, or sectors with a trailing f. -1 when unreadable.
int ParseLength(const std::string& text) {
  // Needed before back(), which must not be called on an empty string.
  if (text.empty()) return -1;
  char* end = nullptr;
  if (text.back() == 'f') {
    const long sectors = std::strtol(text.c_str(), &end, 10);
    // The number must end right before the f, so "30x0f" is refused. The upper limit, 999 minutes
    // or 4495500 sectors, fits an int.
    if (end != text.c_str() + text.size() - 1 || sectors < 0 || sectors > 999L * 60 * 75) return -1;
    return static_cast<int>(sectors);
  }
  const double seconds = std::strtod(text.c_str(), &end);
  // Written as !(seconds >= 0) so that NaN is refused as well, since any comparison with it is
  // false.
  if (end != text.c_str() + text.size() || !(seconds >= 0) || seconds > 999.0 * 60) return -1;
  // Rounds to the nearest sector: 7.5 s is 562.5 sectors and becomes 563.
  return static_cast<int>(seconds * 75 + 0.5);
}

// An empty list gives no parts, so options that were not given need no special case. "5,,3" gives
// an empty middle part, which ParseLength refuses.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  std::stringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(part);
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  const std::map<std::string, DiscImageWriter::Format> formats = {
      {"bin", DiscImageWriter::Format::Bin},   {"motorola", DiscImageWriter::Format::Motorola},
      {"wav", DiscImageWriter::Format::Wave},  {"flac", DiscImageWriter::Format::Flac},
      {"aiff", DiscImageWriter::Format::Aiff},
  };
  const std::map<std::string, DiscImageWriter::Pregap> kinds = {
      {"index0", DiscImageWriter::Pregap::InFile},
      {"silence", DiscImageWriter::Pregap::Silence},
      {"previous", DiscImageWriter::Pregap::InPreviousFile},
  };
  DiscImageWriter::Spec spec;
  std::string out;
  std::string tracks;
  std::string pregaps;
  std::string data;
  std::string flagged;
  int pregap = 0;
  DiscImageWriter::Pregap kind = DiscImageWriter::Pregap::InFile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Options without a value must be handled before the check for a missing value, or they would
    // fail as the last argument.
    if (arg == "--per-track") {
      spec.perTrackFiles = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") return Usage("writes a disc image of tones");
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    // Takes the next argument as it is, even when it starts with dashes, and moves i past it.
    const std::string value = argv[++i];
    if (arg == "--out") {
      out = value;
    } else if (arg == "--name") {
      spec.name = value;
    } else if (arg == "--format") {
      // Checked first because at() throws for a key that is not in the map.
      if (!formats.count(value)) return Usage(("unknown format " + value).c_str());
      spec.format = formats.at(value);
    } else if (arg == "--tracks") {
      tracks = value;
    } else if (arg == "--pregap") {
      pregap = ParseLength(value);
      if (pregap < 0) return Usage(("bad length " + value).c_str());
    } else if (arg == "--pregaps") {
      pregaps = value;
    } else if (arg == "--pregap-kind") {
      if (!kinds.count(value)) return Usage(("unknown pregap kind " + value).c_str());
      kind = kinds.at(value);
    } else if (arg == "--data") {
      data = value;
    } else if (arg == "--pre-emphasis") {
      flagged = value;
    } else if (arg == "--sheet") {
      if (value != "cue" && value != "toc") return Usage(("unknown sheet " + value).c_str());
      spec.sheet = value == "toc" ? DiscImageWriter::Sheet::Toc : DiscImageWriter::Sheet::Cue;
    } else if (arg == "--title") {
      spec.title = value;
    } else if (arg == "--performer") {
      spec.performer = value;
    } else if (arg == "--first-track") {
      // Unreadable text becomes 0 here, which Check in DiscImageWriter refuses as a track number.
      spec.firstTrack = std::atoi(value.c_str());
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (out.empty()) return Usage("--out is required");
  if (tracks.empty()) return Usage("--tracks is required");
  for (const std::string& length : Split(tracks)) {
    DiscImageWriter::Track track;
    track.sectors = ParseLength(length);
    // Besides unreadable text, this catches lengths that round to nothing: 0.005 s is 0 sectors.
    if (track.sectors < 1) return Usage(("bad track length " + length).c_str());
    track.pregapSectors = spec.tracks.empty() ? 0 : pregap;
    track.pregap = kind;
    spec.tracks.push_back(track);
  }
  const std::vector<std::string> gaps = Split(pregaps);
  // Runs after the tracks exist and replaces what --pregap gave them. A shorter list leaves the
  // later tracks as they were, and surplus entries are ignored. This is also the way to give the
  // first track a pregap.
  for (std::size_t t = 0; t < gaps.size() && t < spec.tracks.size(); ++t) {
    spec.tracks[t].pregapSectors = ParseLength(gaps[t]);
    if (spec.tracks[t].pregapSectors < 0) return Usage(("bad length " + gaps[t]).c_str());
  }
  // Pairs each list with the Track member it switches on, so one loop serves both options.
  for (auto [list, field] : {std::pair{&data, &DiscImageWriter::Track::data},
                             std::pair{&flagged, &DiscImageWriter::Track::preEmphasis}}) {
    for (const std::string& n : Split(*list)) {
      // The lists use disc track numbers: with --first-track 4, number 5 is index 1. Unreadable
      // text counts as 0 and falls below the first track.
      const int index = std::atoi(n.c_str()) - spec.firstTrack;
      if (index < 0 || index >= static_cast<int>(spec.tracks.size()))
        return Usage(("no track " + n).c_str());
      spec.tracks[index].*field = true;
    }
  }
  std::string error;
  const std::string cue = DiscImageWriter::Write(spec, out, error);
  // An empty path is Write's sign of failure, and error then holds the reason.
  if (cue.empty()) {
    std::fprintf(stderr, "velmora-discgen: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", cue.c_str());
  return 0;
}
