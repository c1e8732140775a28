// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive/CueDisc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/drive/RawImageFile.h"
#include "platform/drive/SndImageModule.h"

namespace fs = std::filesystem;

namespace {

// 999 minutes: far beyond any disc, well inside int.
constexpr std::int64_t kMaxDiscSectors = 999LL * 60 * 75;

// Folds only the ASCII letters A to Z, byte by byte: "Disc.WAV" equals "disc.wav", while the bytes
// of accented letters have to match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Walks the relative path component by component, taking an exact match first and otherwise
// the first entry (in name order) that matches without regard to letter case.
std::string FindIgnoringCase(const fs::path& folder, const fs::path& relative) {
  fs::path at = folder.empty() ? fs::path(".") : folder;
  for (const fs::path& part : relative) {
    const std::string want = part.string();
    if (want.empty() || want == ".") continue;
    std::error_code ec;
    // A ".." is taken without a look at the disk; the IsFile test at the end settles whether the
    // finished path leads to a file.
    if (want == ".." || fs::exists(at / part, ec)) {
      at /= part;
      continue;
    }
    std::vector<std::string> matches;
    for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (SameIgnoringCase(name, want)) matches.push_back(name);
    }
    if (matches.empty()) return {};
    // Directory order is unspecified, so sorting makes the choice repeatable: with "A.wav" and
    // "a.wav" present and "A.WAV" wanted, "A.wav" wins because capitals sort first.
    std::sort(matches.begin(), matches.end());
    at /= matches.front();
  }
  return IsFile(at) ? at.string() : std::string();
}

}  // namespace

// Backslashes become slashes first, so that a Windows path splits into components on other systems
// too. Where there are no drive letters, D:\Rips\Disc.WAV is looked for only as Disc.WAV in
// folder, while the relative CD1\Disc.WAV keeps its subfolder.
std::string CueDisc::ResolvePath(const std::string& folder, const std::string& name) {
  std::string written = name;
  std::replace(written.begin(), written.end(), '\\', '/');
  const bool windowsDrive = written.size() >= 2 && written[1] == ':';
  const fs::path path(written);
  if (path.is_absolute() && IsFile(path)) return path.string();
  if (!path.is_absolute() && !windowsDrive) {
    if (IsFile(fs::path(folder) / path)) return (fs::path(folder) / path).string();
    const std::string found = FindIgnoringCase(folder, path);
    if (!found.empty()) return found;
  }
  // A path from another machine: the file is usually next to the sheet.
  if (path.has_filename() && (path.is_absolute() || windowsDrive))
    return FindIgnoringCase(folder, path.filename());
  return {};
}

std::shared_ptr<const CueDisc> CueDisc::Load(const std::string& cuePath, std::string& error) {
  CueSheet sheet;
  if (!CueSheet::Load(cuePath, sheet, error)) return nullptr;
  // A bare sheet name has an empty parent path, which FindIgnoringCase reads as the current
  // folder.
  return Build(sheet, fs::path(cuePath).parent_path().string(), cuePath, error);
}

std::shared_ptr<const CueDisc> CueDisc::Build(const CueSheet& sheet, const std::string& folder,
                                              const std::string& sheetName, std::string& error) {
  auto disc = std::make_shared<CueDisc>();

  // Every file is opened before the layout starts, in sheet order, so that Index::file is a valid
  // position in both sheet.files and files_. An early return drops disc and with it the files
  // opened so far.
  for (const CueSheet::File& file : sheet.files) {
    const std::string where =
        sheetName + ": line " + std::to_string(file.line) + ": FILE \"" + file.name + "\"";
    const std::string path = ResolvePath(folder, file.name);
    if (path.empty()) {
      error = where + " not found";
      return nullptr;
    }
    std::string reason;
    std::unique_ptr<ImageFile> opened;
    switch (file.type) {
      case CueSheet::FileType::Binary:
      case CueSheet::FileType::Motorola:
        opened = RawImageFile::Open(path, file.type == CueSheet::FileType::Motorola, reason);
        break;
      default:
        opened = SndImageModule::Open(path, reason);
        break;
    }
    if (!opened) {
      error = where + ": " + reason;
      return nullptr;
    }
    disc->files_.push_back(std::move(opened));
  }

  // One pass over the index points. A "range" is the part of the current file from the last
  // index point on; it belongs to the track of that index point.
  struct Layout {
    CueDisc& disc;
    const CueSheet& sheet;
    int cursor = 0;
    int file = -1;
    // rangeFrame and rangeByte are the same place in the current file in two units. Both are kept
    // because tracks in one file may differ in block size: 100 sectors of MODE1/2048 end at byte
    // 204800, and an audio track after them starts there, not at 100 * 2352.
    long rangeFrame = 0;
    std::int64_t rangeByte = 0;
    int rangeTrack = 0;

    Kind KindOf(int track) const { return sheet.tracks[track].audio ? Kind::Audio : Kind::Data; }
    bool tooLong = false;

    void Add(std::int64_t count, Kind kind, std::int64_t byteOffset) {
      // Leaving out empty ranges keeps the segment starts strictly rising, which the binary search
      // in Read relies on.
      if (count <= 0) return;
      // Tested before the cast to int, so that a huge file cannot overflow n or cursor. The
      // failure is only noted here; Build looks at tooLong after the last Add.
      if (count > kMaxDiscSectors - cursor) {
        tooLong = true;
        return;
      }
      const int n = static_cast<int>(count);
      disc.segments_.push_back({cursor, n, kind, kind == Kind::Audio ? file : -1, byteOffset});
      cursor += n;
    }
    void Silence(int count, int track) {
      // The gap of a data track is laid as Data, so Read stops there instead of giving zeros.
      Add(count, sheet.tracks[track].audio ? Kind::Silence : Kind::Data, 0);
    }
    // Takes the current range up to frame; false when the file ends before it.
    bool TakeTo(long frame) {
      const int block = sheet.tracks[rangeTrack].blockBytes;
      // The frame must not lie before rangeFrame; the sheet scan refuses an index that goes back
      // within a file.
      const std::int64_t end = rangeByte + static_cast<std::int64_t>(frame - rangeFrame) * block;
      if (end > disc.files_[file]->SizeBytes()) return false;
      Add(frame - rangeFrame, KindOf(rangeTrack), rangeByte);
      rangeFrame = frame;
      rangeByte = end;
      return true;
    }
    // Takes the rest of the current file.
    void TakeRest() {
      const int block = sheet.tracks[rangeTrack].blockBytes;
      const std::int64_t left = disc.files_[file]->SizeBytes() - rangeByte;
      // Rounds up, so a trailing partial block takes a whole sector: 2353 bytes left at 2352 a
      // block give two sectors.
      Add((left + block - 1) / block, KindOf(rangeTrack), rangeByte);
    }
    void Open(int newFile, int track) {
      file = newFile;
      rangeFrame = 0;
      rangeByte = 0;
      rangeTrack = track;
    }
  } layout{*disc, sheet};

  auto msf = [](std::int64_t sectors) {
    char text[32];
    // 4500 sectors make a minute and 75 a second, so 13650 prints as 03:02:00.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(sectors / 4500),
                  static_cast<long long>(sectors / 75 % 60), static_cast<long long>(sectors % 75));
    return std::string(text);
  };
  for (std::size_t t = 0; t < sheet.tracks.size(); ++t) {
    const CueSheet::Track& track = sheet.tracks[t];
    const int ti = static_cast<int>(t);
    for (std::size_t i = 0; i < track.indexes.size(); ++i) {
      const CueSheet::Index& index = track.indexes[i];
      const bool first = i == 0;
      // The previous track's POSTGAP ends its data; this track's PREGAP comes before its part
      // of the file, whichever file that is.
      auto gaps = [&] {
        if (!first) return;
        if (t > 0) layout.Silence(sheet.tracks[t - 1].postgap, ti - 1);
        layout.Silence(track.pregap, ti);
      };
      // On a change of file, the old file's rest and the gaps must be laid before Open resets the
      // range. Within one file the previous track's data ends only at this index, so TakeTo runs
      // first and the gaps follow.
      const bool newFile = index.file != layout.file;
      if (newFile) {
        if (layout.file >= 0) layout.TakeRest();
        gaps();
        layout.Open(index.file, ti);
      }
      if (!layout.TakeTo(index.frame)) {
        const std::int64_t size = disc->files_[index.file]->SizeBytes();
        error = sheetName + ": line " + std::to_string(index.line) + ": INDEX " +
                (index.number < 10 ? "0" : "") + std::to_string(index.number) + " " +
                msf(index.frame) + " lies beyond the end of \"" + sheet.files[index.file].name +
                "\" (" + msf((size + 2351) / 2352) + ")";
        return nullptr;
      }
      if (!newFile) gaps();
      // Changed only after TakeTo, since the sectors up to this index still belong to the index
      // before it. With track 2 at INDEX 00 03:00:00 and INDEX 01 03:02:00 in one file, TakeTo
      // lays 13500 sectors as track 1, then 150 as track 2, and the table lists track 2 at 13650.
      layout.rangeTrack = ti;
      if (index.number == 1)
        disc->toc_.tracks.push_back(
            {track.number, layout.cursor, track.audio, track.audio && track.preEmphasis});
    }
  }
  // No later index closes the last file. This line and the next need a sheet with at least one
  // indexed track, which CueSheet::Parse ensures.
  layout.TakeRest();
  layout.Silence(sheet.tracks.back().postgap, static_cast<int>(sheet.tracks.size()) - 1);
  disc->toc_.leadOutSector = layout.cursor;
  if (layout.tooLong) {
    error = sheetName + ": longer than " + std::to_string(kMaxDiscSectors / 75 / 60) + " minutes";
    return nullptr;
  }

  // The table and sheet.tracks share positions because a parsed track has exactly one INDEX 01. An
  // INDEX 01 at the very end of the last file, with no POSTGAP, is one way to get an empty track.
  for (std::size_t t = 0; t < disc->toc_.tracks.size(); ++t) {
    const int end = t + 1 < disc->toc_.tracks.size() ? disc->toc_.tracks[t + 1].startSector
                                                     : disc->toc_.leadOutSector;
    if (end <= disc->toc_.tracks[t].startSector) {
      error = sheetName + ": line " + std::to_string(sheet.tracks[t].line) + ": TRACK " +
              (sheet.tracks[t].number < 10 ? "0" : "") + std::to_string(sheet.tracks[t].number) +
              " holds no sectors";
      return nullptr;
    }
  }
  disc->text_.title = sheet.title;
  disc->text_.performer = sheet.performer;
  for (const CueSheet::Track& track : sheet.tracks)
    disc->text_.tracks.push_back({track.title, track.performer});
  return disc;
}

int CueDisc::Read(int sector, int count, std::int16_t* out) const {
  if (out == nullptr || count <= 0 || sector < 0 || sector >= toc_.leadOutSector) return 0;
  count = std::min(count, toc_.leadOutSector - sector);
  // Finds the first segment that starts after sector; the one before it holds the sector.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), sector,
                             [](int s, const Segment& seg) { return s < seg.start; });
  if (it == segments_.begin()) return 0;
  --it;
  int done = 0;
  for (; done < count && it != segments_.end(); ++it) {
    const int at = sector + done;
    // Cuts the read at the segment's end. With silence at 0-149 and audio from 150, a read of 20
    // sectors at 140 takes 10 here, then 10 more in the next round, written 10 sectors further
    // into out.
    const int n = std::min(count - done, it->start + it->count - at);
    std::int16_t* dest = out + static_cast<std::size_t>(done) * ImageFile::kSectorSamples;
    switch (it->kind) {
      case Kind::Data:
        return done;
      case Kind::Silence:
        std::memset(dest, 0, static_cast<std::size_t>(n) * ImageFile::kSectorBytes);
        done += n;
        break;
      case Kind::Audio: {
        const std::int64_t offset =
            it->byteOffset + static_cast<std::int64_t>(at - it->start) * ImageFile::kSectorBytes;
        const int got = files_[it->file]->ReadSectors(offset, n, dest);
        done += got;
        // Going on after a short read would leave a hole in out, as the caller only learns how
        // many sectors from the start are good.
        if (got < n) return done;
        break;
      }
    }
  }
  return done;
}
