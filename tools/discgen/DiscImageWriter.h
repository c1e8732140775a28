// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive/CdDrive.h"

// Writes disc images for tests: a cue sheet plus one file for the disc or one per track, or a
// cdrdao table of contents (.toc) over one BIN, with the disc's names as CD-Text.
// Every track is a tone of its own (left and right at different pitches, so a channel swap,
// byte swap or a shift by one frame shows), and the functions below tell what a drive must
// give for the image, to the sample.
//
//   DiscImageWriter::Spec spec;
//   spec.format = DiscImageWriter::Format::Flac;
//   spec.tracks = {{.sectors = 300}, {.sectors = 150, .pregapSectors = 75}};
//   TempFolder folder("mci");
//   std::string error;
//   std::string cue = DiscImageWriter::Write(spec, folder.Path(), error);
//   CdToc toc = DiscImageWriter::ExpectedToc(spec);  // what ReadToc gives
//   DiscImageWriter::ExpectedAudio(spec, sector, count, samples);  // what ReadAudio gives
//
// Disc layout (the drive's own rules): sector 0 is the first sector of the first file; track i
// occupies its pregap, then `sectors` sectors from its INDEX 01. A track's pregap content is
// its own tone at negative frames (INDEX 00 kinds) or digital silence (PREGAP). Reading stops
// at the first sector of a data track (its pregap included).
class DiscImageWriter {
 public:
  enum class Format { Bin, Motorola, Wave, Flac, Aiff };
  enum class Sheet { Cue, Toc };  // Toc: one raw BIN, pregaps in it
  enum class Pregap {
    InFile,          // INDEX 00 ahead of INDEX 01 in the track's own file (or the one file)
    Silence,         // a PREGAP line: silence that is not in any file
    InPreviousFile,  // per-track files: INDEX 00 at the end of the previous track's file,
                     // then FILE, then INDEX 01 00:00:00 (as rippers write "gaps appended")
  };

  struct Track {
    int sectors = 750;  // 10 s
    int pregapSectors = 0;
    Pregap pregap = Pregap::InFile;
    bool data = false;       // MODE1/2352, written raw (in per-track WAV/FLAC/AIFF: its own BIN)
    std::string title = {};  // TITLE; empty: "Tone N"
    std::string performer = {};  // PERFORMER; empty: none
    bool preEmphasis = false;    // FLAGS PRE in a cue sheet, PRE_EMPHASIS in a .toc
  };

  struct Spec {
    std::string name = "disc";  // NAME.cue, NAME.bin or NAME-01.flac, NAME-02.flac ...
    Format format = Format::Bin;
    bool perTrackFiles = false;
    int firstTrack = 1;
    std::vector<Track> tracks;
    Sheet sheet = Sheet::Cue;
    std::string title = {};      // the disc's TITLE; empty: the name
    std::string performer = {};  // the disc's PERFORMER; empty: none
  };

  // Writes NAME.cue (or NAME.toc) and its files into folder (created if missing). Returns the
  // sheet's path, or an empty string with error set.
  static std::string Write(const Spec& spec, const std::string& folder, std::string& error);

  // The table of contents a drive must read from the image.
  static CdToc ExpectedToc(const Spec& spec);
  // The names the sheet gives the disc and its tracks.
  static CdText ExpectedText(const Spec& spec);
  // What CdDrive::ReadAudio(sector, count, out) must give: the sectors it returns (fewer at a
  // data track and at the lead-out) and their samples.
  static int ExpectedAudio(const Spec& spec, int sector, int count, std::int16_t* out);
  // The tone of track index t (0-based in spec.tracks) at frame k from its INDEX 01; negative
  // frames are its pregap. channel 0 is left, 1 right.
  static std::int16_t ToneSample(int t, int channel, long frame);

  // File names the sheet refers to, in order (for tests that rename or damage them).
  static std::vector<std::string> FileNames(const Spec& spec);
};
