// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive/CueSheet.h"

#include <libcue.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

// libcue keeps its parser state in globals.
std::mutex& LibcueMutex() {
  // A function-local static is built on first use, and the language makes that safe when several
  // threads arrive at once.
  static std::mutex mutex;
  return mutex;
}

// Keywords that share an argument check share a value: every Text command just needs at least one
// argument.
enum class Command { Rem, Catalog, CdTextFile, Text, File, Track, Flags, Pregap, Index, Postgap };
// Global commands may stand only before the first TRACK, Track commands only after one.
enum class Scope { Global, Track, Any };

struct CommandInfo {
  const char* keyword;
  Command command;
  Scope scope;
};

// Every command a cue sheet may hold, where it may stand, and how its arguments are checked.
constexpr CommandInfo kCommands[] = {
    {"REM", Command::Rem, Scope::Any},
    {"CATALOG", Command::Catalog, Scope::Global},
    {"CDTEXTFILE", Command::CdTextFile, Scope::Global},
    {"TITLE", Command::Text, Scope::Any},
    {"PERFORMER", Command::Text, Scope::Any},
    {"SONGWRITER", Command::Text, Scope::Any},
    {"COMPOSER", Command::Text, Scope::Any},
    {"ARRANGER", Command::Text, Scope::Any},
    {"MESSAGE", Command::Text, Scope::Any},
    {"DISC_ID", Command::Text, Scope::Any},
    {"GENRE", Command::Text, Scope::Any},
    {"TOC_INFO1", Command::Text, Scope::Any},
    {"TOC_INFO2", Command::Text, Scope::Any},
    {"UPC_EAN", Command::Text, Scope::Any},
    {"SIZE_INFO", Command::Text, Scope::Any},
    {"ISRC", Command::Text, Scope::Any},
    {"FILE", Command::File, Scope::Any},
    {"TRACK", Command::Track, Scope::Any},
    {"FLAGS", Command::Flags, Scope::Track},
    {"PREGAP", Command::Pregap, Scope::Track},
    {"INDEX", Command::Index, Scope::Track},
    {"POSTGAP", Command::Postgap, Scope::Track},
};

// One row ties the sheet's word for a mode to the block size that CueDisc turns frames into bytes
// with, and to the libcue value that CrossCheck compares.
struct ModeInfo {
  const char* name;
  bool audio;
  int blockBytes;
  TrackMode libcueMode;
};

constexpr ModeInfo kModes[] = {
    {"AUDIO", true, 2352, MODE_AUDIO},
    {"MODE1/2048", false, 2048, MODE_MODE1},
    {"MODE1/2352", false, 2352, MODE_MODE1_RAW},
    {"MODE2/2336", false, 2336, MODE_MODE2},
    {"MODE2/2048", false, 2048, MODE_MODE2_FORM1},
    {"MODE2/2342", false, 2342, MODE_MODE2_FORM2},
    {"MODE2/2332", false, 2332, MODE_MODE2_FORM_MIX},
    {"MODE2/2352", false, 2352, MODE_MODE2_RAW},
};

struct FileTypeInfo {
  const char* name;
  CueSheet::FileType type;
};

constexpr FileTypeInfo kFileTypes[] = {
    {"BINARY", CueSheet::FileType::Binary}, {"MOTOROLA", CueSheet::FileType::Motorola},
    {"AIFF", CueSheet::FileType::Aiff},     {"WAVE", CueSheet::FileType::Wave},
    {"MP3", CueSheet::FileType::Mp3},       {"FLAC", CueSheet::FileType::Flac},
};

// The words IsFlag accepts. Only PRE changes the sheet; the others are checked and dropped.
constexpr const char* kFlags[] = {"DCP", "4CH", "PRE", "SCMS"};

// With this limit the longest time, 999:59:74, is 4499999 frames, which fits an int; Gap relies on
// that when it narrows.
constexpr long kMaxMinutes = 999;

bool ValidUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int more = 0;
    // The lead byte tells how many bytes follow. 0x80 to 0xC1 and anything above 0xF4 cannot begin
    // a UTF-8 character.
    if (c < 0x80) {
      more = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
    } else {
      return false;
    }
    // The last byte of the character must still be inside the text: a lone 0xC3 at the end has
    // more = 1 and fails here, before the loop below would look past the end.
    if (i + static_cast<std::size_t>(more) >= text.size()) return false;
    for (int k = 1; k <= more; ++k) {
      // Each following byte must have the bit pattern 10xxxxxx.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// Sheets written on Windows hold names in its Latin code page; the rest of the program wants
// UTF-8.
std::string TextAsUtf8(const std::string& text) {
  // The choice is made for the whole string, and text that is already UTF-8 passes unchanged, so
  // nothing gets encoded twice.
  if (ValidUtf8(text)) return text;
  std::string utf8;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8.push_back(ch);
    } else {
      // Spreads the eight bits over two bytes: 0xE9 (é) gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
      // 0xA9.
      utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}

// The text is held without its quotes, so quoted is the only sign that a word such as "TRACK" was
// a string and not a command.
struct Token {
  std::string text;
  bool quoted = false;
};

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Run before std::stoi and std::stol, which would throw on an empty string or a word and would
// accept a sign or leading blanks.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Splits one line into words and quoted strings. False for an unterminated or stray quote.
bool Tokenize(const std::string& line, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    Token token;
    if (line[i] == '"' || line[i] == '\'') {
      const char quote = line[i];
      // Only the same kind of quote closes the string, so "Don't Stop" in double quotes is one
      // token.
      const std::size_t end = line.find(quote, i + 1);
      if (end == std::string::npos) return false;
      token.text = line.substr(i + 1, end - i - 1);
      token.quoted = true;
      // libcue takes a backslash before the closing quote as an escaped quote.
      if (!token.text.empty() && token.text.back() == '\\') return false;
      i = end + 1;
    } else {
      const std::size_t start = i;
      while (i < line.size() && !IsBlank(line[i])) ++i;
      token.text = line.substr(start, i - start);
      // libcue would start a string at the quote and run it across the following lines.
      if (token.text.find_first_of("\"'") != std::string::npos) return false;
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

// Reads mm:ss:ff. On failure, reason says why.
std::optional<long> ParseTime(const std::string& text, std::string& reason) {
  const std::size_t c1 = text.find(':');
  // Carries npos on when there is no first colon, so one test below covers both missing colons and
  // a third one.
  const std::size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
  if (c2 == std::string::npos || text.find(':', c2 + 1) != std::string::npos) {
    reason = "\"" + text + "\" is not a time of the form mm:ss:ff";
    return std::nullopt;
  }
  const std::string parts[3] = {text.substr(0, c1), text.substr(c1 + 1, c2 - c1 - 1),
                                text.substr(c2 + 1)};
  for (const std::string& part : parts) {
    // Six digits at most keep std::stol within range, however long the sheet's number is. Leading
    // zeros are optional: 3:2:10 reads like 03:02:10.
    if (!AllDigits(part) || part.size() > 6) {
      reason = "\"" + text + "\" is not a time of the form mm:ss:ff";
      return std::nullopt;
    }
  }
  const long minutes = std::stol(parts[0]);
  const long seconds = std::stol(parts[1]);
  const long frames = std::stol(parts[2]);
  if (minutes > kMaxMinutes) {
    reason = "time " + text + ": more than " + std::to_string(kMaxMinutes) + " minutes";
    return std::nullopt;
  }
  if (seconds >= 60) {
    reason = "time " + text + ": seconds must be below 60";
    return std::nullopt;
  }
  if (frames >= 75) {
    reason = "time " + text + ": frames must be below 75";
    return std::nullopt;
  }
  // For example, 03:02:10 gives (3 * 60 + 2) * 75 + 10 = 13660 frames.
  return (minutes * 60 + seconds) * 75 + frames;
}

// Keywords match by exact letter case. The result points into the constant table, so it stays
// valid; null means unknown.
const CommandInfo* FindCommand(const std::string& keyword) {
  for (const CommandInfo& info : kCommands) {
    if (keyword == info.keyword) return &info;
  }
  return nullptr;
}

const ModeInfo* FindMode(const std::string& name) {
  for (const ModeInfo& info : kModes) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

const FileTypeInfo* FindFileType(const std::string& name) {
  for (const FileTypeInfo& info : kFileTypes) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

bool IsFlag(const std::string& word) {
  for (const char* flag : kFlags) {
    if (word == flag) return true;
  }
  return false;
}

bool IsRawFile(CueSheet::FileType type) {
  return type == CueSheet::FileType::Binary || type == CueSheet::FileType::Motorola;
}

// The line scan: one pass, one state.
class Scanner {
 public:
  // Keeps references to all three arguments, so they must outlive the scanner.
  Scanner(const std::string& sheetName, CueSheet& out, std::string& error)
      : sheet_(sheetName), out_(out), error_(error) {}

  // Takes the lines in order and stops being usable at the first false, as the state may then be
  // half updated. Blank lines are accepted.
  bool Line(int number, const std::string& line) {
    line_ = number;
    std::vector<Token> tokens;
    // Quotes are checked before the command is known, so an unmatched one is refused in a REM line
    // as well.
    if (!Tokenize(line, tokens)) return Fail("unmatched quote");
    if (tokens.empty()) return true;
    if (tokens[0].quoted) return Fail("a line must begin with a command");
    const CommandInfo* info = FindCommand(tokens[0].text);
    if (info == nullptr) return Fail("unknown command \"" + tokens[0].text + "\"");
    if (info->scope == Scope::Global && track_ != nullptr)
      return Fail(std::string(info->keyword) + " must come before the first TRACK");
    // Past this test track_ is not null for FLAGS, PREGAP, INDEX and POSTGAP, which use it below
    // without asking again.
    if (info->scope == Scope::Track && track_ == nullptr)
      return Fail(std::string(info->keyword) + " outside a TRACK");
    const std::vector<Token> args(tokens.begin() + 1, tokens.end());
    switch (info->command) {
      case Command::Rem:
        return true;
      case Command::Catalog:
        return Catalog(args);
      case Command::CdTextFile:
        if (args.size() != 1) return Fail("CDTEXTFILE needs one file name");
        return true;
      case Command::Text:
        if (args.empty()) return Fail(std::string(info->keyword) + " needs a value");
        // Name stores only TITLE and PERFORMER; the other text commands end there without effect.
        Name(info->keyword, args);
        return true;
      case Command::File:
        return File(args);
      case Command::Track:
        return Track(args);
      case Command::Flags:
        for (const Token& arg : args) {
          if (!IsFlag(arg.text)) return Fail("unknown flag \"" + arg.text + "\"");
          if (arg.text == "PRE") track_->preEmphasis = true;
        }
        return true;
      case Command::Pregap:
        // The last argument says whether the line is misplaced: a PREGAP after the track's first
        // INDEX, or a POSTGAP before its INDEX 01.
        return Gap(args, "PREGAP", track_->pregap, !track_->indexes.empty());
      case Command::Postgap:
        return Gap(args, "POSTGAP", track_->postgap, !HasIndex01());
      case Command::Index:
        return Index(args);
    }
    return true;
  }

  // TITLE and PERFORMER name the disc before the first TRACK, the track after it. Words
  // without quotes are one name too (TITLE Blue Train).
  void Name(std::string_view keyword, const std::vector<Token>& args) {
    std::string* field = nullptr;
    if (keyword == "TITLE") field = track_ != nullptr ? &track_->title : &out_.title;
    if (keyword == "PERFORMER") field = track_ != nullptr ? &track_->performer : &out_.performer;
    if (field == nullptr) return;
    // A repeated line replaces the earlier value instead of adding to it.
    field->clear();
    for (const Token& arg : args) {
      if (!field->empty()) field->push_back(' ');
      field->append(arg.text);
    }
    *field = TextAsUtf8(*field);
  }

  // Runs the checks that a following TRACK or FILE line would have set off for the last track and
  // the last file. Must be called once all lines are in.
  bool Finish() {
    line_ = 0;
    if (!CloseTrack()) return false;
    if (!CheckFileUsed()) return false;
    if (out_.tracks.empty()) {
      error_ = sheet_ + ": no tracks";
      return false;
    }
    return true;
  }

 private:
  // Returns false so that a caller can report and leave in one statement.
  bool Fail(const std::string& reason) {
    error_ = sheet_ + ": line " + std::to_string(line_) + ": " + reason;
    return false;
  }
  // Names an earlier line, for mistakes that show only later, such as a track that ends without
  // INDEX 01.
  bool FailAt(int line, const std::string& reason) {
    line_ = line;
    return Fail(reason);
  }

  bool HasIndex01() const {
    for (const CueSheet::Index& index : track_->indexes) {
      if (index.number == 1) return true;
    }
    return false;
  }

  // The number is checked but not kept.
  bool Catalog(const std::vector<Token>& args) {
    if (args.size() != 1) return Fail("CATALOG needs one 13-digit number");
    if (!AllDigits(args[0].text) || args[0].text.size() != 13)
      return Fail("CATALOG \"" + args[0].text + "\" is not a 13-digit number");
    return true;
  }

  bool File(const std::vector<Token>& args) {
    if (args.size() != 2) {
      if (args.size() > 2)
        return Fail("FILE needs a name and a type (put a name with blanks in quotes)");
      return Fail("FILE needs a name and a type");
    }
    if (args[0].text.empty()) return Fail("FILE has an empty name");
    const FileTypeInfo* type = FindFileType(args[1].text);
    if (type == nullptr) return Fail("unknown file type \"" + args[1].text + "\"");
    // Looks at the previous FILE, so it must run before the new one is added and fileUsed_ is
    // cleared.
    if (!CheckFileUsed()) return false;
    // The name keeps its bytes as written, without TextAsUtf8. The current track also stays open,
    // so its INDEX 00 may lie in one file and its INDEX 01 in the next.
    out_.files.push_back({args[0].text, type->type, line_});
    fileUsed_ = false;
    return true;
  }

  bool CheckFileUsed() {
    if (!out_.files.empty() && !fileUsed_)
      return FailAt(out_.files.back().line,
                    "FILE \"" + out_.files.back().name + "\" is not used by any track");
    return true;
  }

  bool CloseTrack() {
    if (track_ != nullptr && !HasIndex01())
      return FailAt(track_->line, "TRACK " + TwoDigits(track_->number) + " has no INDEX 01");
    return true;
  }

  bool Track(const std::vector<Token>& args) {
    if (!CloseTrack()) return false;
    if (args.size() != 2) return Fail("TRACK needs a number and a mode");
    if (!AllDigits(args[0].text) || args[0].text.size() > 3)
      return Fail("track number \"" + args[0].text + "\" is not a number");
    const int number = std::stoi(args[0].text);
    // Tested before push_back: together with the reserve in Parse it keeps the vector from
    // growing, which would leave track_ dangling.
    if (out_.tracks.size() >= static_cast<std::size_t>(CueSheet::kMaxTracks))
      return Fail("more than " + std::to_string(CueSheet::kMaxTracks) + " tracks");
    if (number < 1 || number > CueSheet::kMaxTracks)
      return Fail("track number " + std::to_string(number) + " is outside 1-99");
    // Numbers must rise by one, but the first may be anything from 1 to 99, so a sheet can begin
    // at TRACK 05.
    if (!out_.tracks.empty() && number != out_.tracks.back().number + 1)
      return Fail("TRACK " + TwoDigits(number) + " follows TRACK " +
                  TwoDigits(out_.tracks.back().number));
    const ModeInfo* mode = FindMode(args[1].text);
    if (mode == nullptr) return Fail("unknown track mode \"" + args[1].text + "\"");
    if (out_.files.empty()) return Fail("TRACK before any FILE");
    CueSheet::Track track;
    track.number = number;
    track.audio = mode->audio;
    track.blockBytes = mode->blockBytes;
    track.mode = mode->name;
    track.line = line_;
    out_.tracks.push_back(track);
    // Set only once the track is complete, so a refused TRACK line leaves the old one current.
    track_ = &out_.tracks.back();
    return true;
  }

  // gap refers to the track's own field, where zero stands for no gap given yet.
  bool Gap(const std::vector<Token>& args, const char* keyword, int& gap, bool misplaced) {
    const std::string name = keyword;
    if (args.size() != 1) return Fail(name + " needs one time");
    if (misplaced)
      return Fail(name + (name == "PREGAP" ? " must come before the track's INDEX lines"
                                           : " must follow the track's INDEX 01"));
    if (gap != 0) return Fail(name + " given twice");
    std::string reason;
    const std::optional<long> frames = ParseTime(args[0].text, reason);
    if (!frames) return Fail(name + " " + reason);
    gap = static_cast<int>(*frames);
    return true;
  }

  bool Index(const std::vector<Token>& args) {
    if (args.size() != 2) return Fail("INDEX needs a number and a time");
    if (!AllDigits(args[0].text) || args[0].text.size() > 3)
      return Fail("index number \"" + args[0].text + "\" is not a number");
    const int number = std::stoi(args[0].text);
    if (number > 99) return Fail("index number " + std::to_string(number) + " is above 99");
    std::string reason;
    const std::optional<long> frame = ParseTime(args[1].text, reason);
    const std::string label = "INDEX " + args[0].text + " " + args[1].text;
    if (!frame) return Fail("INDEX " + args[0].text + ": " + reason);
    if (track_->postgap != 0) return Fail(label + " after POSTGAP");
    if (track_->indexes.empty()) {
      // With this and the test below, a track's indexes run 0, 1, 2 or 1, 2, 3 without holes, so
      // INDEX 01 occurs at most once.
      if (number > 1) return Fail(label + ": a track's first index must be 00 or 01");
    } else if (number != track_->indexes.back().number + 1) {
      return Fail(label + " follows INDEX " + TwoDigits(track_->indexes.back().number));
    }
    // An index belongs to the latest FILE line. There is one, because Track refuses to begin
    // without it.
    const int file = static_cast<int>(out_.files.size()) - 1;
    // Data sectors are laid out by byte position, which only the raw file types allow.
    if (!track_->audio && !IsRawFile(out_.files[file].type))
      return Fail("data track " + TwoDigits(track_->number) + " in the audio file \"" +
                  out_.files[file].name + "\"");
    // Times are compared only within one file, across tracks too, and start afresh in the next.
    // Equal times pass. CueDisc counts forward from index to index and depends on this order.
    if (file == lastFile_ && *frame < lastFrame_)
      return Fail(label + " lies before the index above it");
    lastFile_ = file;
    lastFrame_ = *frame;
    fileUsed_ = true;
    track_->indexes.push_back({number, *frame, file, line_});
    return true;
  }

  const std::string& sheet_;
  CueSheet& out_;
  std::string& error_;
  int line_ = 0;
  CueSheet::Track* track_ = nullptr;  // the track being read; tracks never reallocate under it
  bool fileUsed_ = true;
  int lastFile_ = -1;
  long lastFrame_ = 0;
};

// libcue must see the same tracks as the scan.
bool CrossCheck(const std::string& text, const std::string& sheetName, const CueSheet& sheet,
                std::string& error) {
  // libcue's grammar wants every line ended, the last one too.
  const std::string ended = text.empty() || text.back() != '\n' ? text + "\n" : text;
  // Held until the function returns, so that cd_delete runs under the lock too.
  std::lock_guard<std::mutex> lock(LibcueMutex());
  Cd* cd = cue_parse_string(ended.c_str());
  if (cd == nullptr) {
    error = sheetName + ": the sheet could not be parsed";
    return false;
  }
  bool ok = true;
  const int count = cd_get_ntrack(cd);
  // The counts must agree before the loop below pairs the tracks by position.
  if (count != static_cast<int>(sheet.tracks.size())) {
    error = sheetName + ": the sheet could not be parsed (" + std::to_string(count) +
            " tracks read, " + std::to_string(sheet.tracks.size()) + " listed)";
    ok = false;
  }
  for (int i = 0; ok && i < count; ++i) {
    const CueSheet::Track& track = sheet.tracks[i];
    ::Track* parsed = cd_get_track(cd, i + 1);
    long index1 = -1;
    for (const CueSheet::Index& index : track.indexes) {
      if (index.number == 1) index1 = index.frame;
    }
    // The sheet keeps only the mode's name, so the table is searched again for libcue's value.
    const ModeInfo* mode = FindMode(track.mode);
    if (parsed == nullptr || track_get_index(parsed, 1) != index1 || mode == nullptr ||
        track_get_mode(parsed) != mode->libcueMode) {
      error = sheetName + ": line " + std::to_string(track.line) + ": TRACK " +
              TwoDigits(track.number) + " could not be parsed";
      ok = false;
    }
  }
  // The failures above set ok instead of returning, so that cd is freed on every path from here.
  cd_delete(cd);
  return ok;
}

}  // namespace

bool CueSheet::Parse(const std::string& rawText, const std::string& sheetName, CueSheet& out,
                     std::string& error) {
  // Clears what an earlier call left. After a failure, out may hold the part read so far.
  out = CueSheet();
  if (rawText.size() > kMaxSheetBytes) {
    error = sheetName + ": too large for a cue sheet";
    return false;
  }
  // libcue takes a C string and would stop at the first zero byte, seeing less than the scan.
  if (rawText.find('\0') != std::string::npos) {
    error = sheetName + ": not a text file";
    return false;
  }
  std::string text = rawText;
  // A UTF-8 byte order mark would otherwise stick to the first command and make it unknown.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  Scanner scanner(sheetName, out, error);
  // Must come after out is reset and before the first line, since track_ points into this vector.
  out.tracks.reserve(kMaxTracks);
  std::size_t start = 0;
  int number = 1;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its newline. start then becomes size + 1, which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Takes off the carriage return of a Windows line ending; one left elsewhere in the line is
    // refused next.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\r') != std::string::npos) {
      error = sheetName + ": line " + std::to_string(number) + ": stray carriage return";
      return false;
    }
    if (!scanner.Line(number, line)) return false;
    start = end + 1;
    ++number;
  }
  if (!scanner.Finish()) return false;
  return CrossCheck(text, sheetName, out, error);
}

bool CueSheet::Load(const std::string& path, CueSheet& out, std::string& error) {
  std::error_code ec;
  // Some systems let a stream open a folder and fail only on reading, so folders are caught first.
  // A path that does not exist passes this test and fails at the open below.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": a folder, not a cue sheet";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened: " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[65536];
  // The final read usually comes up short and sets the fail state, so gcount keeps its bytes from
  // being lost.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Stops soon after the limit, so a huge file is not read whole; Parse then gives the message
    // about the size.
    if (text.size() > kMaxSheetBytes) break;
  }
  // Reaching the end of the file also ends the loop, but only a real read error sets bad.
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  return Parse(text, path, out, error);
}
