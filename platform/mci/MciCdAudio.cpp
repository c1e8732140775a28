// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mci/MciCdAudio.h"

#include <QLoggingCategory>
#include <QString>
#include <algorithm>
#include <cstring>

#include "platform/audio/PlaybackEngine.h"
#include "platform/drive/CdDrive.h"

// Answers text commands such as "play cdaudio from 00:02:00" by driving a CD drive and a playback
// engine. sendString passes the command to Run, which lowers its case, splits it into words, finds
// the verb in a table and calls that verb's handler; set, status and info look up a second table
// by the words that follow. While the device is open, Run calls RefreshMedia before the handler,
// so handlers judge the disc by media_, disc_ and text_ instead of asking the drive again.
// Handlers leave their answer in reply_, which sendString copies out only on success. playEnd_
// links Play to the later track queries.
Q_LOGGING_CATEGORY(lcMci, "velmora.mci", QtWarningMsg)

struct MciCdAudio::VerbRow {
  std::string_view word;
  VerbHandler handler;
  // Checked in Run before the handler is called, so handlers marked true may assume an open
  // device. Only "open" has false.
  bool needsOpen;
};

// pattern: words separated by one blank; "#" stands for any one word, handed to the handler.
struct MciCdAudio::ItemRow {
  std::string_view pattern;
  ItemHandler handler;
  // Lets one handler serve several rows: the door rows differ only in 1 or 0, the time format rows
  // only in the enum value stored here.
  int option;
  // When true, RunItem answers with RequireDisc's error before the handler runs, so the handler
  // may use disc_ freely. Set does not look at this field, so a set item that needs a disc has to
  // check for itself.
  bool needsDisc;
};

const MciCdAudio::VerbRow MciCdAudio::kVerbs[] = {
    {"open", &MciCdAudio::Open, false},    {"close", &MciCdAudio::Close, true},
    {"play", &MciCdAudio::Play, true},     {"pause", &MciCdAudio::Pause, true},
    {"resume", &MciCdAudio::Resume, true}, {"stop", &MciCdAudio::Stop, true},
    {"seek", &MciCdAudio::Seek, true},     {"set", &MciCdAudio::Set, true},
    {"status", &MciCdAudio::Status, true}, {"info", &MciCdAudio::Info, true},
};

const MciCdAudio::ItemRow MciCdAudio::kSetItems[] = {
    {"time format tmsf", &MciCdAudio::SetTimeFormat, static_cast<int>(MciTimeFormat::Tmsf), false},
    {"time format msf", &MciCdAudio::SetTimeFormat, static_cast<int>(MciTimeFormat::Msf), false},
    {"time format milliseconds", &MciCdAudio::SetTimeFormat,
     static_cast<int>(MciTimeFormat::Milliseconds), false},
    {"time format ms", &MciCdAudio::SetTimeFormat, static_cast<int>(MciTimeFormat::Milliseconds),
     false},
    {"door open", &MciCdAudio::SetDoor, 1, false},
    {"door closed", &MciCdAudio::SetDoor, 0, false},
};

// The rows that work without a disc are those that describe its absence or the device itself. Row
// order does not matter: no two patterns can fully match the same words.
const MciCdAudio::ItemRow MciCdAudio::kStatusItems[] = {
    {"mode", &MciCdAudio::StatusMode, 0, false},
    {"media present", &MciCdAudio::StatusMediaPresent, 0, false},
    {"ready", &MciCdAudio::StatusReady, 0, false},
    {"time format", &MciCdAudio::StatusTimeFormat, 0, false},
    {"position", &MciCdAudio::StatusPosition, 0, true},
    {"position track #", &MciCdAudio::StatusTrackPosition, 0, true},
    {"type track #", &MciCdAudio::StatusTrackType, 0, true},
    {"current track", &MciCdAudio::StatusCurrentTrack, 0, true},
    {"number of tracks", &MciCdAudio::StatusTrackCount, 0, true},
    {"length", &MciCdAudio::StatusDiscLength, 0, true},
    {"length track #", &MciCdAudio::StatusTrackLength, 0, true},
    {"first track", &MciCdAudio::StatusFirstTrack, 0, true},
};

namespace {
// Stored in ItemRow::option and compared again in InfoDiscName and InfoTrackName.
enum NameField { kTitle, kPerformer };
}  // namespace

const MciCdAudio::ItemRow MciCdAudio::kInfoItems[] = {
    {"title", &MciCdAudio::InfoDiscName, kTitle, true},
    {"title track #", &MciCdAudio::InfoTrackName, kTitle, true},
    {"performer", &MciCdAudio::InfoDiscName, kPerformer, true},
    {"performer track #", &MciCdAudio::InfoTrackName, kPerformer, true},
};

namespace {

constexpr std::string_view kDevice = "cdaudio";

// A fixed ASCII set, independent of the locale and well defined for negative char values, which
// std::isspace is not.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// How a row's pattern fits the words, best last.
enum class Fit { None, Extra, Prefix, Full };

// Walks pattern and words side by side. Against "position track #", the words "position track 3"
// give Full with "3" captured, "position track" gives Prefix, and "position track 3 4" gives
// Extra. No words at all give Prefix. captured may be set even when the result is not Full, so it
// counts only with Full.
Fit FitPattern(std::string_view pattern, MciCdAudio::Words words, std::string_view& captured) {
  std::size_t i = 0;
  std::size_t at = 0;
  while (at < pattern.size()) {
    std::size_t blank = pattern.find(' ', at);
    if (blank == std::string_view::npos) blank = pattern.size();
    const std::string_view part = pattern.substr(at, blank - at);
    at = blank + 1;
    if (i == words.size()) return Fit::Prefix;
    if (part == "#") {
      captured = words[i];
    } else if (part != words[i]) {
      return Fit::None;
    }
    ++i;
  }
  return i == words.size() ? Fit::Full : Fit::Extra;
}

}  // namespace

MciCdAudio::MciCdAudio(CdDrive& drive, PlaybackEngine& engine) : drive_(drive), engine_(engine) {}

MciCdAudio::~MciCdAudio() {
  // An engine that this device never opened, or has already closed, is left alone, as something
  // else may be using it.
  if (open_ && engine_.GetState() != PlaybackEngine::State::Stopped) engine_.Stop();
}

unsigned MciCdAudio::sendString(const char* command, char* reply, std::size_t replySize) {
  // Handlers that have nothing to say leave reply_ untouched, so without this the previous answer
  // would be returned again.
  reply_.clear();
  const MciErrorCode code = Run(command);
  if (reply != nullptr && replySize > 0) {
    // One byte is kept for the zero: "playing" with replySize 5 gives "play". After an error n is
    // 0 and the caller gets an empty string, even if a handler had already written part of a
    // reply.
    const std::size_t n = code == kMciOk ? std::min(reply_.size(), replySize - 1) : 0;
    std::memcpy(reply, reply_.data(), n);
    reply[n] = '\0';
  }
  // Tested first so that the text conversions cost nothing when logging is off. The length of
  // command is bounded here as in Run, since a command that was too long also gets this far.
  if (lcMci().isDebugEnabled()) {
    const QString text =
        command ? QString::fromUtf8(command, static_cast<qsizetype>(strnlen(
                                                 command, MciErrors::kMaxCommandLength + 1)))
                : QStringLiteral("(null)");
    if (code == kMciOk) {
      qCDebug(lcMci) << text << "->" << QString::fromUtf8(reply_.data(), reply_.size());
    } else {
      qCDebug(lcMci) << text << "-> error" << code << MciErrors::Text(code);
    }
  }
  return code;
}

bool MciCdAudio::errorString(unsigned code, char* text, std::size_t size) {
  return MciErrors::Copy(code, text, size);
}

MciErrorCode MciCdAudio::Run(const char* command) {
  if (command == nullptr) return kMciEmptyCommand;
  // Looks at one byte more than the limit, which is enough to tell a command of exactly the limit
  // from a longer one without reading on to its end.
  const std::size_t length = strnlen(command, MciErrors::kMaxCommandLength + 1);
  if (length > MciErrors::kMaxCommandLength) return kMciCommandTooLong;

  // words_ holds views into lowered_, and the handlers' arguments are views into it too. lowered_
  // must not change until the handler has returned, and no view may be kept beyond the command.
  lowered_.assign(command, length);
  for (char& c : lowered_) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  words_.clear();
  const std::string_view text = lowered_;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    // After trailing blanks, at and end both stand at the end of the text, and no empty word is
    // added.
    if (end > at) words_.push_back(text.substr(at, end - at));
    at = end;
  }
  if (words_.empty()) return kMciEmptyCommand;

  const auto* verb = std::find_if(std::begin(kVerbs), std::end(kVerbs),
                                  [&](const VerbRow& row) { return row.word == words_[0]; });
  if (verb == std::end(kVerbs)) return kMciUnknownCommand;
  if (words_.size() < 2) return kMciMissingDevice;
  if (words_[1] != kDevice) return kMciUnknownDevice;
  if (verb->needsOpen && !open_) return kMciNotOpen;
  // Comes before the handler so that a disc changed or a door opened since the last command is
  // noticed now. This applies to every verb on an open device, so even a status query can stop
  // playback.
  if (open_) RefreshMedia();
  return (this->*verb->handler)(Words(words_).subspan(2));
}

// Brings media_, disc_, text_ and the engine into line with the drive. Without a disc everything
// known is dropped; a new table is taken over and playback rests at its first sector; an unchanged
// disc is left as it is, so playback goes on.
void MciCdAudio::RefreshMedia() {
  const bool doorOpen = drive_.DoorOpen();
  if (doorOpen || !drive_.DiscPresent()) {
    if (engine_.GetState() != PlaybackEngine::State::Stopped) engine_.Stop();
    disc_.Clear();
    text_ = CdText();
    playEnd_ = -1;
    media_ = doorOpen ? Media::DoorOpen : Media::NoDisc;
    return;
  }
  const bool read = drive_.ReadToc(toc_);
  // A known disc stays as long as the drive gives no other table (a failed read is taken for a
  // passing one, not for a new disc); another table is a disc changed behind our back.
  if (!disc_.Empty() && (!read || disc_.Same(toc_))) return;
  if (read && disc_.Assign(toc_)) {
    media_ = Media::Ready;
    engine_.SetTrackTable(toc_);
    text_ = drive_.ReadCdText();
    StopAndRestAt(disc_.FirstSector());
  } else {
    // Reached when the read failed with no disc known, or when Assign refused the table.
    if (engine_.GetState() != PlaybackEngine::State::Stopped) engine_.Stop();
    media_ = Media::Unreadable;
    text_ = CdText();
  }
  playEnd_ = -1;
}

// Reads only the state left by RefreshMedia and does not ask the drive, so it is cheap to call but
// no fresher than the last refresh.
MciErrorCode MciCdAudio::RequireDisc() const {
  switch (media_) {
    case Media::DoorOpen:
      return kMciDoorOpen;
    case Media::NoDisc:
      return kMciNoDisc;
    case Media::Unreadable:
      return kMciUnreadableDisc;
    case Media::Ready:
      break;
  }
  return kMciOk;
}

int MciCdAudio::CurrentSector() const {
  // Needs a known disc for its bounds, so callers come here only after RequireDisc has passed. The
  // clamp keeps the result within the disc whatever the engine reports.
  return std::clamp(engine_.Position(), disc_.FirstSector(), disc_.LeadOut());
}

int MciCdAudio::ReportedTrackIndex() const {
  const int sector = CurrentSector();
  // Having played to the end of a range that stops at a track boundary, the drive still sits
  // on the track it finished, not on the next one.
  if (sector == playEnd_ && sector > disc_.FirstSector() &&
      engine_.GetState() == PlaybackEngine::State::Stopped)
    return disc_.IndexAt(sector - 1);
  return disc_.IndexAt(sector);
}

// Checks only the form of the word in the current time format. Whether the place exists is left to
// MciPosition::Resolve, which needs the disc; so a malformed position is reported even with the
// drive empty.
MciErrorCode MciCdAudio::ParsePosition(std::string_view word, MciPosition::Fields& fields) const {
  return MciPosition::Parse(timeFormat_, word, fields);
}

// Turns a track number as the user gives it into an index into disc_. index is usable only when
// kMciOk is returned, as it is negative for an unknown track.
MciErrorCode MciCdAudio::ParseTrack(std::string_view word, int& index) const {
  int number = 0;
  if (const MciErrorCode code = MciPosition::ParseNumber(word, number); code != kMciOk) return code;
  index = disc_.IndexOf(number);
  return index < 0 ? kMciNoSuchTrack : kMciOk;
}

void MciCdAudio::StopAndRestAt(int sector) {
  if (engine_.GetState() != PlaybackEngine::State::Stopped) engine_.Stop();
  engine_.Seek(sector);
}

// ---- verbs

MciErrorCode MciCdAudio::Open(Words args) {
  bool shareable = false;
  for (std::string_view word : args) {
    if (word != "shareable") return kMciUnknownKeyword;
    if (shareable) return kMciDuplicateKeyword;
    shareable = true;
  }
  // Opening again is accepted only with "shareable" and changes nothing: the time format and
  // playback stay as they were.
  if (open_) return shareable ? kMciOk : kMciAlreadyOpen;
  open_ = true;
  timeFormat_ = MciTimeFormat::Msf;
  // With no disc known, RefreshMedia cannot return early as for an unchanged disc, and so reads
  // the disc in afresh.
  disc_.Clear();
  RefreshMedia();
  return kMciOk;
}

MciErrorCode MciCdAudio::Close(Words args) {
  if (!args.empty()) return kMciTrailingWords;
  if (engine_.GetState() != PlaybackEngine::State::Stopped) engine_.Stop();
  open_ = false;
  disc_.Clear();
  text_ = CdText();
  media_ = Media::NoDisc;
  return kMciOk;
}

// Arguments are checked in full before the disc or engine is touched, so a faulty command leaves
// playback as it was. Without "from", playing starts at the current sector; without "to", it runs
// to AudioEnd of the starting track.
MciErrorCode MciCdAudio::Play(Words args) {
  struct Flag {
    std::string_view word;
    MciPosition::Fields fields;
    bool given = false;
  };
  Flag flags[] = {{"from", {}}, {"to", {}}};
  Flag& from = flags[0];
  Flag& to = flags[1];
  // Words are taken in pairs of keyword and position, in either order. An odd count means that the
  // last keyword lacks its position.
  for (std::size_t i = 0; i < args.size(); i += 2) {
    auto* flag = std::find_if(std::begin(flags), std::end(flags),
                              [&](const Flag& f) { return f.word == args[i]; });
    if (flag == std::end(flags)) return kMciUnknownKeyword;
    if (flag->given) return kMciDuplicateKeyword;
    if (i + 1 == args.size()) return kMciMissingParameter;
    if (const MciErrorCode code = ParsePosition(args[i + 1], flag->fields); code != kMciOk)
      return code;
    flag->given = true;
  }
  if (const MciErrorCode code = RequireDisc(); code != kMciOk) return code;

  const PlaybackEngine::State state = engine_.GetState();
  // Only a bare "play" continues a paused range. With "from" or "to" a new range is started, even
  // while paused or playing.
  if (!from.given && !to.given) {
    if (state == PlaybackEngine::State::Paused) {
      engine_.Resume();
      return kMciOk;
    }
    if (state == PlaybackEngine::State::Playing) return kMciOk;
  }
  int start = CurrentSector();
  if (from.given) {
    if (const MciErrorCode code = MciPosition::Resolve(timeFormat_, from.fields, disc_, start);
        code != kMciOk)
      return code;
  }
  const int index = disc_.IndexAt(start);
  if (!disc_.Track(index).audio) return kMciDataTrack;
  int end = disc_.AudioEnd(index);
  if (to.given) {
    int stop = 0;
    if (const MciErrorCode code = MciPosition::Resolve(timeFormat_, to.fields, disc_, stop);
        code != kMciOk)
      return code;
    // An empty range is an error here: from 5000 to 5000 is out of range. A "to" beyond end would
    // run past the audio, hence the data track error; "to" can only shorten the range.
    if (stop <= start) return kMciOutOfRange;
    if (stop > end) return kMciDataTrack;
    end = stop;
  }
  // Only possible without "to", as the checks above leave stop greater than start.
  if (start >= end) {
    // From the very end of the disc: playing is over at once.
    StopAndRestAt(start);
    playEnd_ = start;
    return kMciOk;
  }
  if (!engine_.Play(start, end)) return kMciPlayFailed;
  // Set only once the engine has accepted the range; ReportedTrackIndex compares the resting place
  // with it.
  playEnd_ = end;
  return kMciOk;
}

MciErrorCode MciCdAudio::Pause(Words args) {
  if (!args.empty()) return kMciTrailingWords;
  if (const MciErrorCode code = RequireDisc(); code != kMciOk) return code;
  // Pausing while stopped or already paused succeeds and does nothing, whereas Resume reports an
  // error when stopped.
  if (engine_.GetState() == PlaybackEngine::State::Playing) engine_.Pause();
  return kMciOk;
}

MciErrorCode MciCdAudio::Resume(Words args) {
  if (!args.empty()) return kMciTrailingWords;
  if (const MciErrorCode code = RequireDisc(); code != kMciOk) return code;
  switch (engine_.GetState()) {
    case PlaybackEngine::State::Paused:
      engine_.Resume();
      return kMciOk;
    case PlaybackEngine::State::Playing:
      return kMciOk;
    case PlaybackEngine::State::Stopped:
      break;
  }
  return kMciNotPaused;
}

MciErrorCode MciCdAudio::Stop(Words args) {
  if (!args.empty()) return kMciTrailingWords;
  if (engine_.GetState() != PlaybackEngine::State::Stopped) engine_.Stop();
  return kMciOk;
}

MciErrorCode MciCdAudio::Seek(Words args) {
  if (args.empty()) return kMciMissingParameter;
  if (args[0] != "to") return kMciUnknownKeyword;
  if (args.size() == 1) return kMciMissingParameter;
  if (args.size() > 2) return kMciTrailingWords;
  const std::string_view where = args[1];
  MciPosition::Fields fields;
  const bool named = where == "start" || where == "end";
  if (!named) {
    if (const MciErrorCode code = ParsePosition(where, fields); code != kMciOk) return code;
  }
  if (const MciErrorCode code = RequireDisc(); code != kMciOk) return code;
  // For a position given in figures this is only a placeholder, which Resolve overwrites below.
  int sector = where == "start" ? disc_.FirstSector() : disc_.LeadOut();
  if (!named) {
    if (const MciErrorCode code = MciPosition::Resolve(timeFormat_, fields, disc_, sector);
        code != kMciOk)
      return code;
  }
  StopAndRestAt(sector);
  // A seek to a track boundary must report the track that starts there, not the one before it as
  // after a finished range.
  playEnd_ = -1;
  return kMciOk;
}

namespace {

template <typename Row>
MciErrorCode FindItem(std::span<const Row> rows, MciCdAudio::Words words, const Row*& found,
                      std::string_view& captured) {
  Fit best = Fit::None;
  for (const Row& row : rows) {
    std::string_view word;
    const Fit fit = FitPattern(row.pattern, words, word);
    if (fit == Fit::Full) {
      found = &row;
      captured = word;
      return kMciOk;
    }
    // Fit is ordered so that the closest miss decides the error. "position track" is Extra for
    // "position" but Prefix for "position track #", so the user is told of a missing parameter
    // rather than trailing words.
    best = std::max(best, fit);
  }
  switch (best) {
    case Fit::Prefix:
      return kMciMissingParameter;
    case Fit::Extra:
      return kMciTrailingWords;
    default:
      return kMciUnknownKeyword;
  }
}

}  // namespace

MciErrorCode MciCdAudio::Set(Words args) {
  const ItemRow* row = nullptr;
  ItemArgs item;
  if (const MciErrorCode code = FindItem<ItemRow>(kSetItems, args, row, item.word); code != kMciOk)
    return code;
  item.option = row->option;
  return (this->*row->handler)(item);
}

MciErrorCode MciCdAudio::RunItem(std::span<const ItemRow> rows, Words args) {
  const ItemRow* row = nullptr;
  ItemArgs item;
  if (const MciErrorCode code = FindItem<ItemRow>(rows, args, row, item.word); code != kMciOk)
    return code;
  if (row->needsDisc) {
    if (const MciErrorCode code = RequireDisc(); code != kMciOk) return code;
  }
  item.option = row->option;
  return (this->*row->handler)(item);
}

MciErrorCode MciCdAudio::Status(Words args) {
  return RunItem(kStatusItems, args);
}

MciErrorCode MciCdAudio::Info(Words args) {
  return RunItem(kInfoItems, args);
}

// ---- set items

MciErrorCode MciCdAudio::SetTimeFormat(const ItemArgs& args) {
  timeFormat_ = static_cast<MciTimeFormat>(args.option);
  return kMciOk;
}

MciErrorCode MciCdAudio::SetDoor(const ItemArgs& args) {
  const bool open = args.option != 0;
  // Playback ends before the tray moves, and stays stopped even if the eject then fails.
  if (open && engine_.GetState() != PlaybackEngine::State::Stopped) engine_.Stop();
  const bool moved = open ? drive_.Eject() : drive_.CloseTray();
  // Done whether or not the tray moved, so that the state matches the drive when this command
  // returns.
  RefreshMedia();
  return moved ? kMciOk : kMciDoorFailed;
}

// ---- status items

MciErrorCode MciCdAudio::StatusMode(const ItemArgs&) {
  // The medium outranks the engine: the engine's state is reported only with a readable disc.
  switch (media_) {
    case Media::DoorOpen:
      reply_ = "open";
      return kMciOk;
    case Media::NoDisc:
    case Media::Unreadable:
      reply_ = "not ready";
      return kMciOk;
    case Media::Ready:
      break;
  }
  switch (engine_.GetState()) {
    case PlaybackEngine::State::Playing:
      reply_ = "playing";
      break;
    case PlaybackEngine::State::Paused:
      reply_ = "paused";
      break;
    case PlaybackEngine::State::Stopped:
      reply_ = "stopped";
      break;
  }
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusPosition(const ItemArgs&) {
  MciPosition::AppendPosition(reply_, timeFormat_, CurrentSector(), ReportedTrackIndex(), disc_);
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusTrackPosition(const ItemArgs& args) {
  int index = 0;
  if (const MciErrorCode code = ParseTrack(args.word, index); code != kMciOk) return code;
  MciPosition::AppendPosition(reply_, timeFormat_, disc_.Track(index).startSector, index, disc_);
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusMediaPresent(const ItemArgs&) {
  // An unreadable disc is still present, so it gives "true" here but "false" for "ready".
  reply_ = media_ == Media::Ready || media_ == Media::Unreadable ? "true" : "false";
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusReady(const ItemArgs&) {
  reply_ = media_ == Media::Ready ? "true" : "false";
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusTimeFormat(const ItemArgs&) {
  reply_ = MciPosition::Name(timeFormat_);
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusTrackType(const ItemArgs& args) {
  int index = 0;
  if (const MciErrorCode code = ParseTrack(args.word, index); code != kMciOk) return code;
  reply_ = disc_.Track(index).audio ? "audio" : "other";
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusCurrentTrack(const ItemArgs&) {
  reply_ = std::to_string(MciDisc::NumberOf(ReportedTrackIndex()));
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusTrackCount(const ItemArgs&) {
  reply_ = std::to_string(disc_.TrackCount());
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusDiscLength(const ItemArgs&) {
  // Counts from the first track, not from sector 0: a first sector of 32 and a lead-out at 270032
  // give 270000 sectors, one hour at 75 a second.
  MciPosition::AppendLength(reply_, timeFormat_, disc_.LeadOut() - disc_.FirstSector());
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusTrackLength(const ItemArgs& args) {
  int index = 0;
  if (const MciErrorCode code = ParseTrack(args.word, index); code != kMciOk) return code;
  MciPosition::AppendLength(reply_, timeFormat_,
                            disc_.TrackEnd(index) - disc_.Track(index).startSector);
  return kMciOk;
}

MciErrorCode MciCdAudio::StatusFirstTrack(const ItemArgs&) {
  reply_ = std::to_string(disc_.FirstDiscNumber());
  return kMciOk;
}

// ---- info items

MciErrorCode MciCdAudio::InfoDiscName(const ItemArgs& args) {
  reply_ = args.option == kTitle ? text_.title : text_.performer;
  return kMciOk;
}

MciErrorCode MciCdAudio::InfoTrackName(const ItemArgs& args) {
  int index = 0;
  if (const MciErrorCode code = ParseTrack(args.word, index); code != kMciOk) return code;
  // The text may cover fewer tracks than the disc has, or none. Such a track gives an empty reply
  // and success, not an error.
  if (static_cast<std::size_t>(index) < text_.tracks.size()) {
    const CdText::Track& track = text_.tracks[static_cast<std::size_t>(index)];
    reply_ = args.option == kTitle ? track.title : track.performer;
  }
  return kMciOk;
}
