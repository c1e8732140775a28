// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// A cue sheet read and checked: the files it names and its tracks with their index points.
//
// libcue parses the sheet, but its grammar recovers from most errors (a bad CATALOG, an
// INDEX frame of 100 or a time of xx:yy pass unnoticed), it drops the track numbers and it
// gives no line numbers. So every line is checked first by our own scan, which also keeps the
// track numbers, the PREGAP/POSTGAP lengths and, for each INDEX, the FILE it refers to; libcue
// then has to read the same tracks, or the sheet is refused.
//
// Messages name the sheet as it was given, then the line where one is known:
//   "album.cue: line 7: INDEX 01 00:00:100: frames must be below 75".
// Not thread-safe per object; Parse and Load may run on any thread (libcue is serialised).
class CueSheet {
 public:
  enum class FileType { Binary, Motorola, Wave, Aiff, Flac, Mp3 };

  struct File {
    std::string name;  // as written in the sheet
    FileType type = FileType::Binary;
    int line = 0;
  };

  struct Index {
    int number = 0;  // 0 = pregap, 1 = track start, 2.. = sub-indexes
    long frame = 0;  // position in its file, in sectors (1/75 s)
    int file = 0;    // into files
    int line = 0;
  };

  struct Track {
    int number = 0;  // as written: a disc may begin with track 4
    bool audio = true;
    int blockBytes = 2352;       // bytes per sector in a raw file (2048 for MODE1/2048 ...)
    std::string mode;            // as written: AUDIO, MODE1/2352 ...
    int pregap = 0;              // PREGAP: sectors of silence that are not in the file
    int postgap = 0;             // POSTGAP: sectors of silence after the track
    int line = 0;                // of the TRACK command
    bool preEmphasis = false;    // FLAGS PRE
    std::vector<Index> indexes;  // in sheet order; always holds INDEX 01
    std::string title;           // TITLE and PERFORMER after the TRACK line, in UTF-8
    std::string performer;
  };

  static constexpr int kMaxTracks = 99;
  static constexpr std::size_t kMaxSheetBytes = 1 << 20;

  // Reads the sheet at path. False with a message when it cannot be used.
  static bool Load(const std::string& path, CueSheet& out, std::string& error);
  // Reads sheet text; sheetName only labels the messages.
  static bool Parse(const std::string& text, const std::string& sheetName, CueSheet& out,
                    std::string& error);

  std::vector<File> files;
  std::vector<Track> tracks;
  // TITLE and PERFORMER before the first TRACK: the album and its artist. Names not in UTF-8
  // are read as Latin-1.
  std::string title;
  std::string performer;
};
