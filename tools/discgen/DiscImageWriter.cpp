// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/discgen/DiscImageWriter.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

// Turns a disc description into files of generated tones plus a cue or toc sheet, and computes
// from the same description what a drive should read back. Write rejects unusable specs through
// Check, has PlanFiles decide which sectors go into which file, writes those files with WriteRaw
// or WriteSound, and writes the sheet last. The sheet code and the Expected functions do not read
// the planned chunks but add up the track lengths again, so a change to where pregaps live must be
// made in all of them together. KindOf is the shared answer to where a pregap lives.
constexpr int kFrames = CdDrive::kFramesPerSector;
// Two interleaved channels: the 588 frames of a CD audio sector make 1176 samples, which fill the
// 2352 bytes of a raw sector.
constexpr int kSamples = kFrames * 2;

// sndfileFormat picks the writer in Write. Only WriteRaw reads bigEndian, because libsndfile
// orders the bytes of its own formats.
struct FormatInfo {
  DiscImageWriter::Format format;
  const char* extension;
  const char* cueType;
  int sndfileFormat;  // 0: raw sectors
  bool bigEndian;
};

constexpr FormatInfo kFormats[] = {
    {DiscImageWriter::Format::Bin, "bin", "BINARY", 0, false},
    {DiscImageWriter::Format::Motorola, "bin", "MOTOROLA", 0, true},
    {DiscImageWriter::Format::Wave, "wav", "WAVE", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
    {DiscImageWriter::Format::Flac, "flac", "FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
    {DiscImageWriter::Format::Aiff, "aiff", "AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
};

// The reference points into a static table, so PlanFiles can keep its address. A value without a
// row gets the first one, Bin.
const FormatInfo& Info(DiscImageWriter::Format format) {
  for (const FormatInfo& info : kFormats) {
    if (info.format == format) return info;
  }
  return kFormats[0];
}

// Data tracks in per-track mode use this whatever the audio format is: a FLAC spec still puts its
// data track into a raw .bin file.
const FormatInfo kDataFile = {DiscImageWriter::Format::Bin, "bin", "BINARY", 0, false};

using Pregap = DiscImageWriter::Pregap;

// A pregap in front of track t's INDEX 01 that lives in a file (not PREGAP silence).
Pregap KindOf(const DiscImageWriter::Spec& spec, std::size_t t) {
  const DiscImageWriter::Track& track = spec.tracks[t];
  // The first track has no previous file and a single image has no file boundary, so both fall
  // back to InFile. Check relies on this when it reads tracks[t - 1].
  if (track.pregap == Pregap::InPreviousFile && (t == 0 || !spec.perTrackFiles))
    return Pregap::InFile;
  return track.pregap;
}

// A run of sectors of one track in a file: sectors [from, from + count) counted from its
// INDEX 01 (negative: pregap).
struct Chunk {
  std::size_t track;
  long from;
  long count;
};

struct OutFile {
  std::string name;
  const FormatInfo* format;
  // Written back to back in this order, so the order fixes the offsets that the sheet must state.
  std::vector<Chunk> chunks;
};

// Minutes, seconds and sectors at 75 sectors a second: 4575 sectors give 01:01:00.
std::string Msf(long sectors) {
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", sectors / (75 * 60), sectors / 75 % 60,
                sectors % 75);
  return text;
}

// Numbering starts at firstTrack: name "disc", firstTrack 4 and t 0 give disc-04.flac for FLAC.
std::string TrackFileName(const DiscImageWriter::Spec& spec, std::size_t t, const char* ext) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", spec.firstTrack + static_cast<int>(t));
  return spec.name + "-" + number + "." + ext;
}

// Which file each track's body goes to and what each file holds.
std::vector<OutFile> PlanFiles(const DiscImageWriter::Spec& spec) {
  std::vector<OutFile> files;
  if (!spec.perTrackFiles) {
    const FormatInfo& info = Info(spec.format);
    OutFile file{spec.name + "." + info.extension, &info, {}};
    for (std::size_t t = 0; t < spec.tracks.size(); ++t) {
      const DiscImageWriter::Track& track = spec.tracks[t];
      // A Silence pregap gets no chunk here; it exists only as a PREGAP line in the sheet.
      if (track.pregapSectors > 0 && KindOf(spec, t) != Pregap::Silence)
        file.chunks.push_back({t, -track.pregapSectors, track.pregapSectors});
      file.chunks.push_back({t, 0, track.sectors});
    }
    files.push_back(file);
    return files;
  }
  for (std::size_t t = 0; t < spec.tracks.size(); ++t) {
    const DiscImageWriter::Track& track = spec.tracks[t];
    // Both branches are static objects, so the pointer stored below outlives this loop. A
    // temporary in either place would leave it dangling.
    const FormatInfo& info = track.data ? kDataFile : Info(spec.format);
    OutFile file{TrackFileName(spec, t, info.extension), &info, {}};
    if (track.pregapSectors > 0 && KindOf(spec, t) == Pregap::InFile)
      file.chunks.push_back({t, -track.pregapSectors, track.pregapSectors});
    file.chunks.push_back({t, 0, track.sectors});
    // The next track's gap is appended to this file. With 300 sectors here and a 75-sector gap
    // ahead of track 2, this file holds {0, 0, 300} and {1, -75, 75}, and the next one starts at
    // {1, 0, ...}.
    if (t + 1 < spec.tracks.size() && KindOf(spec, t + 1) == Pregap::InPreviousFile) {
      const int gap = spec.tracks[t + 1].pregapSectors;
      if (gap > 0) file.chunks.push_back({t + 1, -gap, gap});
    }
    files.push_back(file);
  }
  return files;
}

// Builds a raw sector whose contents depend on its number, so shifted sectors can be told apart.
// Pregap sectors have negative numbers, and the masks bring them into byte range: -1 stores 255 in
// byte 12.
void DataSector(long sector, unsigned char* bytes) {
  std::memset(bytes, 0, 2352);
  std::memset(bytes + 1, 0xFF, 10);  // sync pattern 00 FF*10 00
  bytes[12] = static_cast<unsigned char>(sector & 0xFF);
  bytes[15] = 1;  // mode 1
  // Bytes from 2064 on keep the zeros set above. In sector 3, byte 16 is 16 * 7 + 3 = 115.
  for (int i = 16; i < 2064; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + sector) & 0xFF);
}

// Frames count on from INDEX 01 across sector borders, so the tone has no jump between sectors or
// between a pregap and its body: sector -1 ends at frame -1 and sector 0 starts at frame 0.
void AudioSector(std::size_t t, long sector, std::int16_t* out) {
  for (int f = 0; f < kFrames; ++f) {
    const long frame = sector * kFrames + f;
    out[2 * f] = DiscImageWriter::ToneSample(static_cast<int>(t), 0, frame);
    out[2 * f + 1] = DiscImageWriter::ToneSample(static_cast<int>(t), 1, frame);
  }
}

bool WriteRaw(const DiscImageWriter::Spec& spec, const OutFile& file, const std::string& path,
              std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = path + ": cannot be written";
    return false;
  }
  unsigned char bytes[2352];
  std::int16_t samples[kSamples];
  for (const Chunk& chunk : file.chunks) {
    for (long s = chunk.from; s < chunk.from + chunk.count; ++s) {
      if (spec.tracks[chunk.track].data) {
        DataSector(s, bytes);
      } else {
        AudioSector(chunk.track, s, samples);
        for (int i = 0; i < kSamples; ++i) {
          // Working on the unsigned value keeps sign bits out of the split: -2 becomes 0xFFFE,
          // with low byte FE and high byte FF.
          const auto v = static_cast<std::uint16_t>(samples[i]);
          const auto lo = static_cast<unsigned char>(v & 0xFF);
          const auto hi = static_cast<unsigned char>(v >> 8);
          bytes[2 * i] = file.format->bigEndian ? hi : lo;
          bytes[2 * i + 1] = file.format->bigEndian ? lo : hi;
        }
      }
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
  }
  // Closing flushes what is still buffered, so a full disk may show only here. The stream has to
  // be tested after the close, and that test also catches earlier failed writes.
  out.close();
  if (!out) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

// Handles audio only: Check and kDataFile keep data tracks out of these formats. The 16-bit
// lossless formats keep each sample exact, as ExpectedAudio needs.
bool WriteSound(const OutFile& file, const std::string& path, std::string& error) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = file.format->sndfileFormat;
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  if (out == nullptr) {
    // There is no handle after a failed open, so the library's reason is asked for with a null
    // one.
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::int16_t samples[kSamples];
  bool ok = true;
  for (const Chunk& chunk : file.chunks) {
    // Testing ok first stops this loop and those of the remaining chunks after a failed write.
    for (long s = chunk.from; ok && s < chunk.from + chunk.count; ++s) {
      AudioSector(chunk.track, s, samples);
      ok = sf_writef_short(out, samples, kFrames) == kFrames;
    }
  }
  // The message belongs to the open handle, so it must be fetched before sf_close.
  if (!ok) error = path + ": " + sf_strerror(out);
  sf_close(out);
  return ok;
}

// Returns the reason a spec cannot be written, or an empty string. Write calls it before it
// creates anything.
std::string Check(const DiscImageWriter::Spec& spec) {
  if (spec.tracks.empty()) return "no tracks";
  // The last number counts too: firstTrack 90 allows ten tracks, 90 to 99, and an eleventh is
  // refused.
  if (spec.firstTrack < 1 || spec.firstTrack + static_cast<int>(spec.tracks.size()) - 1 > 99)
    return "track numbers must lie within 1-99";
  if (spec.name.empty() || spec.name.find('/') != std::string::npos) return "bad name";
  for (std::size_t t = 0; t < spec.tracks.size(); ++t) {
    const DiscImageWriter::Track& track = spec.tracks[t];
    if (track.sectors < 1 || track.pregapSectors < 0) return "bad track length";
    if (track.data && !spec.perTrackFiles && Info(spec.format).sndfileFormat != 0)
      return "a data track needs a raw image or per-track files";
    // Both tracks share one file in this layout, and a file is written either as raw data or as
    // sound.
    if (KindOf(spec, t) == Pregap::InPreviousFile && (track.data || spec.tracks[t - 1].data))
      return "a gap in the previous file needs audio tracks on both sides";
    if (spec.sheet == DiscImageWriter::Sheet::Toc && track.pregapSectors > 0 &&
        KindOf(spec, t) != Pregap::InFile)
      return "a .toc image keeps its pregaps in the BIN";
  }
  if (spec.sheet == DiscImageWriter::Sheet::Toc &&
      (spec.perTrackFiles || spec.format != DiscImageWriter::Format::Bin))
    return "a .toc image is one BIN";
  return {};
}

// Names go between double quotes in both sheets.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  // A double quote inside a name would end the sheet's string early, so it becomes an apostrophe.
  for (const char c : text) quoted.push_back(c == '"' ? '\'' : c);
  return quoted + "\"";
}

// The default counts from 1 within the spec whatever firstTrack is: the first untitled track is
// "Tone 1" even on a disc that starts at track 4.
std::string TrackTitle(const DiscImageWriter::Spec& spec, std::size_t t) {
  const std::string& title = spec.tracks[t].title;
  return title.empty() ? "Tone " + std::to_string(t + 1) : title;
}

std::string DiscTitle(const DiscImageWriter::Spec& spec) {
  return spec.title.empty() ? spec.name : spec.title;
}

// cdrdao's CD_TEXT block: one language, the names given.
std::string TocText(const std::string& indent, const std::string& title,
                    const std::string& performer) {
  std::string text = indent + "CD_TEXT {\n" + indent + "  LANGUAGE 0 {\n";
  text += indent + "    TITLE " + Quoted(title) + "\n";
  if (!performer.empty()) text += indent + "    PERFORMER " + Quoted(performer) + "\n";
  return text + indent + "  }\n" + indent + "}\n";
}

// Check has ensured a single BIN that holds every pregap, so a track's region is its pregap plus
// its body. After a 300-sector track, one with 75 + 150 sectors gets FILE 00:04:00 00:03:00 and
// START 00:01:00.
std::string TocSheet(const DiscImageWriter::Spec& spec, const std::string& bin) {
  std::string toc = "// generated by velmora-discgen\nCD_DA\n\n";
  toc += TocText("", DiscTitle(spec), spec.performer);
  long position = 0;  // in the BIN, sectors
  for (std::size_t t = 0; t < spec.tracks.size(); ++t) {
    const DiscImageWriter::Track& track = spec.tracks[t];
    toc += std::string("\nTRACK ") + (track.data ? "MODE1_RAW" : "AUDIO") + "\n";
    if (track.preEmphasis) toc += "PRE_EMPHASIS\n";
    toc += TocText("", TrackTitle(spec, t), track.performer);
    const long length = track.pregapSectors + track.sectors;
    toc += "FILE " + Quoted(bin) + " " + Msf(position) + " " + Msf(length) + "\n";
    if (track.pregapSectors > 0) toc += "START " + Msf(track.pregapSectors) + "\n";
    position += length;
  }
  return toc;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

// Seven track steps make an octave: track 0 is at 220 Hz on the left, track 7 at 440 Hz. Both
// levels stay well inside the 16-bit range, so the cast cannot overflow.
std::int16_t DiscImageWriter::ToneSample(int t, int channel, long frame) {
  // Track t: a pitch of its own; right a fifth above left, at a lower level.
  const double base = 220.0 * std::pow(2.0, t / 7.0);
  const double pitch = channel == 0 ? base : base * 1.5;
  const double level = channel == 0 ? 12000.0 : 9000.0;
  const double phase = 2.0 * std::numbers::pi * pitch * static_cast<double>(frame) / 44100.0;
  return static_cast<std::int16_t>(std::lround(level * std::sin(phase)));
}

std::vector<std::string> DiscImageWriter::FileNames(const Spec& spec) {
  std::vector<std::string> names;
  for (const OutFile& file : PlanFiles(spec)) names.push_back(file.name);
  return names;
}

// A track starts at its INDEX 01, after its pregap, whichever kind that is. Bodies of 300 and 150
// sectors with a 75-sector gap between them start at 0 and 375, and the lead-out is 525.
CdToc DiscImageWriter::ExpectedToc(const Spec& spec) {
  CdToc toc;
  int cursor = 0;
  for (std::size_t t = 0; t < spec.tracks.size(); ++t) {
    cursor += spec.tracks[t].pregapSectors;
    toc.tracks.push_back({spec.firstTrack + static_cast<int>(t), cursor, !spec.tracks[t].data,
                          !spec.tracks[t].data && spec.tracks[t].preEmphasis});
    cursor += spec.tracks[t].sectors;
  }
  toc.leadOutSector = cursor;
  return toc;
}

// Needs room for count * kSamples values in out. Sectors past the returned count are left
// untouched.
int DiscImageWriter::ExpectedAudio(const Spec& spec, int sector, int count, std::int16_t* out) {
  const CdToc toc = ExpectedToc(spec);
  int done = 0;
  for (; done < count; ++done) {
    const int at = sector + done;
    // This also ends the loop for a spec without tracks, before any track is indexed.
    if (at < 0 || at >= toc.leadOutSector) break;
    std::size_t t = 0;  // the track whose pregap or body holds `at`
    // A pregap belongs to the track after it. With bodies of 300 and 150 and a gap of 75, sector
    // 310 is in track index 1 at relative -65.
    while (t + 1 < spec.tracks.size() &&
           at >= toc.tracks[t + 1].startSector - spec.tracks[t + 1].pregapSectors)
      ++t;
    if (spec.tracks[t].data) break;
    std::int16_t* dest = out + static_cast<std::size_t>(done) * kSamples;
    const long relative = at - toc.tracks[t].startSector;
    if (relative < 0 && KindOf(spec, t) == Pregap::Silence) {
      std::memset(dest, 0, kSamples * sizeof(std::int16_t));
    } else {
      AudioSector(t, relative, dest);
    }
  }
  return done;
}

std::string DiscImageWriter::Write(const Spec& spec, const std::string& folder,
                                   std::string& error) {
  error = Check(spec);
  if (!error.empty()) return {};
  std::error_code ec;
  // The result is not looked at here: if the folder is missing, opening the first file in it fails
  // and sets error.
  std::filesystem::create_directories(folder, ec);
  const std::vector<OutFile> files = PlanFiles(spec);
  for (const OutFile& file : files) {
    const std::string path = folder + "/" + file.name;
    const bool ok = file.format->sndfileFormat == 0 ? WriteRaw(spec, file, path, error)
                                                    : WriteSound(file, path, error);
    if (!ok) return {};
  }

  if (spec.sheet == Sheet::Toc) {
    const std::string tocPath = folder + "/" + spec.name + ".toc";
    return WriteText(tocPath, TocSheet(spec, files[0].name), error) ? tocPath : std::string();
  }

  std::string cue = "REM generated by velmora-discgen\n";
  cue += "TITLE " + Quoted(DiscTitle(spec)) + "\n";
  if (!spec.performer.empty()) cue += "PERFORMER " + Quoted(spec.performer) + "\n";
  long position = 0;  // in the current file, sectors
  // Offsets in a cue sheet count from the start of the current FILE, so each new FILE line must
  // also reset position.
  auto fileLine = [&](std::size_t index) {
    cue += "FILE \"" + files[index].name + "\" " + files[index].format->cueType + "\n";
    position = 0;
  };
  if (!spec.perTrackFiles) fileLine(0);
  for (std::size_t t = 0; t < spec.tracks.size(); ++t) {
    const Track& track = spec.tracks[t];
    const Pregap kind = KindOf(spec, t);
    const bool gap = track.pregapSectors > 0;
    // A gap at the end of the previous file needs its TRACK and INDEX 00 lines under that file's
    // FILE line, so the new FILE line waits until after INDEX 00.
    if (spec.perTrackFiles && !(gap && kind == Pregap::InPreviousFile)) fileLine(t);
    char head[64];
    std::snprintf(head, sizeof head, "  TRACK %02d %s\n", spec.firstTrack + static_cast<int>(t),
                  track.data ? "MODE1/2352" : "AUDIO");
    cue += head;
    cue += "    TITLE " + Quoted(TrackTitle(spec, t)) + "\n";
    if (!track.performer.empty()) cue += "    PERFORMER " + Quoted(track.performer) + "\n";
    if (track.preEmphasis) cue += "    FLAGS DCP PRE\n";
    // Silence is not in the file, so position stays: after 300 sectors in a single file, INDEX 01
    // is still 00:04:00.
    if (gap && kind == Pregap::Silence) cue += "    PREGAP " + Msf(track.pregapSectors) + "\n";
    if (gap && kind == Pregap::InFile) {
      cue += "    INDEX 00 " + Msf(position) + "\n";
      position += track.pregapSectors;
    }
    if (gap && kind == Pregap::InPreviousFile) {
      // position still counts in the previous file. After a 300-sector body this writes INDEX 00
      // 00:04:00, then the new FILE line, then INDEX 01 00:00:00.
      cue += "    INDEX 00 " + Msf(position) + "\n";
      fileLine(t);
    }
    cue += "    INDEX 01 " + Msf(position) + "\n";
    position += track.sectors;
  }
  const std::string cuePath = folder + "/" + spec.name + ".cue";
  return WriteText(cuePath, cue, error) ? cuePath : std::string();
}

CdText DiscImageWriter::ExpectedText(const Spec& spec) {
  CdText text;
  text.title = DiscTitle(spec);
  text.performer = spec.performer;
  for (std::size_t t = 0; t < spec.tracks.size(); ++t)
    text.tracks.push_back({TrackTitle(spec, t), spec.tracks[t].performer});
  return text;
}
