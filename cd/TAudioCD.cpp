// SPDX-License-Identifier: GPL-3.0-or-later
#include "cd/TAudioCD.h"

#include <QCoreApplication>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/aux/AuxDevices.h"
#include "platform/mci/Mci.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/TTimer.h"

namespace {

constexpr std::size_t kReplySize = sizeof(TAudioCD::replyText);
constexpr int kMaxTracks = 99;  // a CD holds at most 99 tracks

void UpperCase(char* text) {
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a decimal integer as atoi does (white space, optional sign, digits up to the first
// non-digit; no digits give 0), but saturates instead of overflowing.
int ReadNumber(const char* text) {
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  for (; IsDigit(*text); ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

// A number read at index at of a reply of length length; nothing there reads as 0.
int NumberAt(const char* reply, std::size_t length, std::size_t at) {
  return at < length ? ReadNumber(reply + at) : 0;
}

// Two digits of a fixed-form reply into out (three characters): "00" when the reply does not
// hold two digits there, so the display always gets digits.
void DigitsAt(const char* reply, std::size_t length, std::size_t at, char* out) {
  if (at + 2 <= length && IsDigit(reply[at]) && IsDigit(reply[at + 1])) {
    out[0] = reply[at];
    out[1] = reply[at + 1];
  } else {
    out[0] = out[1] = '0';
  }
  out[2] = '\0';
}

}  // namespace

TAudioCD::TAudioCD(Mci& mci, AuxDevices& aux) : mci_(mci), aux_(aux) {
  Command("open cdaudio shareable");
  // The flags, counts and OnChange start cleared by their initialisers; the table is empty.

  pollTimer = std::make_unique<TTimer>();
  pollTimer->SetInterval(1000);
  pollTimer->OnTimer = TNotifyEvent(this, &TAudioCD::Poll);
  pollTimer->SetEnabled(true);

  // The CD line: the first aux device whose name holds CD in any letter case. A device whose
  // capabilities or volume cannot be read is passed over, so no id is taken on a guess.
  const unsigned count = aux_.GetNumDevs();
  for (unsigned id = 0; id < count; ++id) {
    AuxCaps caps;
    if (aux_.GetDevCaps(id, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    std::uint32_t volume = 0;
    if (aux_.GetVolume(id, &volume) != MMSYSERR_NOERROR) continue;
    char name[sizeof caps.szPname + 1] = {};
    std::memcpy(name, caps.szPname, sizeof caps.szPname);  // the field need not end in a zero
    UpperCase(name);
    if (std::strstr(name, "CD") == nullptr) continue;
    auxDevice = id;
    leftVolume = static_cast<std::uint16_t>(volume & 0xFFFF);
    rightVolume = static_cast<std::uint16_t>(volume >> 16);
    auxFound_ = true;
    break;
  }

  random_.seed(static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count()));
}

TAudioCD::~TAudioCD() {
  // The timer goes quiet first: no poll may run on a half-dismantled object.
  pollTimer->SetEnabled(false);
  pollTimer->OnTimer = TNotifyEvent();
  Command("stop cdaudio");
  Command("close cdaudio");
  pollTimer.reset();
  tracks.clear();
}

void TAudioCD::Command(const char* command) {
  mci_.sendString(command, nullptr, 0);
}

bool TAudioCD::PlayCommand(const char* command) {
  const unsigned code = mci_.sendString(command, nullptr, 0);
  if (code == 0) return true;
  std::memset(replyText, 0, kReplySize);
  if (!mci_.errorString(code, replyText, kReplySize) || replyText[0] == '\0')
    std::snprintf(replyText, kReplySize, "Error %u", code);
  replyText[kReplySize - 1] = '\0';
  // The reply is the device's own text; the caption is the program's.
  ShowMessageBox(replyText, QCoreApplication::translate("TAudioCD", "Error").toStdString(),
                 MB_OKCANCEL);
  return false;
}

std::size_t TAudioCD::Query(const char* command) {
  // Cleared before and after a failure, so a failed query reads as an empty reply and never
  // as the word or number a previous reply left behind.
  std::memset(replyText, 0, kReplySize);
  if (mci_.sendString(command, replyText, kReplySize) != 0) std::memset(replyText, 0, kReplySize);
  replyText[kReplySize - 1] = '\0';
  return std::strlen(replyText);
}

bool TAudioCD::QueryWord(const char* command, const char* word) {
  Query(command);
  UpperCase(replyText);
  return std::strcmp(replyText, word) == 0;
}

TTrack* TAudioCD::Track(int n) {
  if (n < 1 || n > trackCount || static_cast<std::size_t>(n) > tracks.size()) return nullptr;
  return tracks[static_cast<std::size_t>(n - 1)].get();
}

bool TAudioCD::Selected(int n) {
  const TTrack* track = Track(n);
  return track != nullptr && track->selected;
}

bool TAudioCD::PlayFrom(int track) {
  Command("set cdaudio time format tmsf");
  char command[128];
  std::snprintf(command, sizeof command, "play cdaudio from %d", track);
  if (!PlayCommand(command)) return false;
  paused = false;
  playing = true;
  currentTrack = track;
  return true;
}

bool TAudioCD::PlayCurrent() {
  const int c = currentTrack;
  if (Track(c) == nullptr) return false;
  Command("set cdaudio time format tmsf");
  char command[128];
  std::snprintf(command, sizeof command, "play cdaudio from %d", c);
  // The box of a failed command runs its own loop; the table may be gone when it returns, so
  // nothing is read from it afterwards.
  if (!PlayCommand(command)) return false;
  if (TTrack* track = Track(c)) track->played = true;
  paused = false;
  playing = true;
  return true;
}

void TAudioCD::Stop() {
  Command("stop cdaudio");
  paused = false;
  playing = false;
}

void TAudioCD::Pause() {
  Command("pause cdaudio");
  paused = !paused;
  if (!paused && playing) Command("play cdaudio");
}

void TAudioCD::Next() {
  Step(+1);
}

void TAudioCD::Previous() {
  Step(-1);
}

void TAudioCD::Step(int by) {
  const int start = currentTrack;
  if (Track(start) == nullptr) return;  // no disc, or no table yet to step through
  // The neighbour by one in the given direction, wrapping round the disc.
  auto neighbour = [&](int n) {
    n += by;
    return n < 1 ? trackCount : n > trackCount ? 1 : n;
  };
  if (shuffle) {
    int pick = PickShuffleTrack();
    if (pick == -1) pick = PickShuffleTrack();
    // Nothing eligible even in a fresh cycle (selected only, nothing selected): stay put.
    currentTrack = pick == -1 ? start : pick;
  } else if (selectedOnly) {
    do {
      currentTrack = neighbour(currentTrack);
    } while (!Selected(currentTrack) && currentTrack != start);
  } else {
    currentTrack = neighbour(currentTrack);
  }
  if (playing) PlayCurrent();
}

int TAudioCD::PickShuffleTrack() {
  const int count =
      trackCount < static_cast<int>(tracks.size()) ? trackCount : static_cast<int>(tracks.size());
  if (count <= 0) return -1;
  const int s = static_cast<int>(random_() % static_cast<unsigned>(count));
  int i = s;
  for (;;) {
    TTrack& track = *tracks[static_cast<std::size_t>(i)];
    if (!track.played && (!selectedOnly || track.selected)) break;
    i = i + 1 == count ? 0 : i + 1;
    if (i == s) {
      for (auto& t : tracks) t->played = false;
      if (!repeat) return -1;
      break;  // a new cycle opens with track s + 1, tested or not
    }
  }
  tracks[static_cast<std::size_t>(i)]->played = true;
  return i + 1;
}

void TAudioCD::SeekTo(int position) {
  const TTrack* track = Track(currentTrack);
  if (track == nullptr) return;
  if (position < 0) position = 0;
  if (position > 100) position = 100;
  const int t = track->totalSeconds;
  const int minutes = position * t / 6000;
  const int seconds = position * t / 100 - minutes * 60;
  char command[64];
  std::snprintf(command, sizeof command, "play cdaudio from %d:%d:%d", currentTrack, minutes,
                seconds);
  Command(command);
}

void TAudioCD::GetPosition(char* minutesText, char* secondsText, int& position) {
  Command("set cdaudio time format tmsf");
  // tt:mm:ss:ff, cut by position; the length is taken before the cuts so that nothing past
  // the reply's own end is read.
  const std::size_t length = Query("status cdaudio position");
  replyText[5] = '\0';
  replyText[8] = '\0';
  DigitsAt(replyText, length, 3, minutesText);
  DigitsAt(replyText, length, 6, secondsText);
  const int m = ReadNumber(minutesText);
  const int s = ReadNumber(secondsText);
  const TTrack* track = Track(currentTrack);
  if (track == nullptr) {
    position = 0;
    return;
  }
  const double p = (m * 60 + s) * 100 / (track->totalSeconds + 0.00000001);
  // A zero-length or garbled track would give a huge quotient; the bar runs 0..100.
  position = p >= 100 ? 100 : p <= 0 ? 0 : static_cast<int>(p);
}

void TAudioCD::ToggleDoor() {
  if (!QueryWord("status cdaudio mode", "OPEN")) {
    Command("set cdaudio door open");
    return;
  }
  Command("set cdaudio door closed");
  if (QueryWord("status cdaudio mode", "OPEN")) Command("set cdaudio door open");
}

void TAudioCD::ForgetDisc() {
  trackCount = -1;
  currentTrack = -1;
  mediaPresent = false;
  tracks.clear();
}

void TAudioCD::ReadDisc() {
  if (!mediaPresent) return;
  Query("status cdaudio number of tracks");
  const int count = ReadNumber(replyText);
  if (count < 1 || count > kMaxTracks) {
    // No usable table: the disc counts as absent and is asked about again at the next poll.
    ForgetDisc();
    return;
  }
  trackCount = count;
  currentTrack = 1;
  tracks.clear();
  tracks.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    char command[64];
    std::snprintf(command, sizeof command, "status cdaudio length track %d", i);
    const std::size_t length = Query(command);
    auto track = std::make_unique<TTrack>();
    track->title = "Track" + std::to_string(i);
    // mm:ss:ff, cut by position; frames unused.
    replyText[2] = '\0';
    replyText[5] = '\0';
    const int minutes = NumberAt(replyText, length, 0);
    const int seconds = NumberAt(replyText, length, 3);
    track->minutes = minutes < 0 ? 0 : minutes;
    track->seconds = seconds < 0 ? 0 : seconds;
    track->totalSeconds = track->minutes * 60 + track->seconds;
    track->played = false;
    track->selected = true;
    tracks.push_back(std::move(track));
  }
}

void TAudioCD::WalkSelected(int n) {
  // s: the track that just ended, the cyclic predecessor of n (the last track before track 1).
  const int s = n > 1 ? n - 1 : trackCount;
  for (int steps = 0; steps <= trackCount; ++steps) {
    const int c = currentTrack;
    if (Selected(c)) break;
    if (repeat && c == s) break;
    if (c + 1 > trackCount) {
      if (!repeat) {
        Stop();
        currentTrack = s;
        break;
      }
      currentTrack = 1;
    } else {
      currentTrack = c + 1;
    }
  }
  if (playing) PlayCurrent();
}

void TAudioCD::Poll(TObject* sender) {
  (void)sender;
  // A failed play inside a poll opens its box, whose loop keeps this timer going; the nested
  // tick would fail the same way and stack box on box. It returns at once instead.
  if (polling_) return;
  {
    // Cleared however the poll's body is left, so one escaping error cannot end all polls.
    struct Running {
      bool& flag;
      ~Running() { flag = false; }
    } running{polling_};
    polling_ = true;
    PollBody();
  }
  if (OnChange) OnChange(pollTimer.get());
}

void TAudioCD::PollBody() {
  if (!QueryWord("status cdaudio media present", "TRUE")) {
    if (mediaPresent) {
      ForgetDisc();
      playing = false;
      paused = false;
    }
  } else if (!mediaPresent) {
    if (QueryWord("status cdaudio type track 1", "AUDIO")) {
      mediaPresent = true;
      ReadDisc();
    }
  } else if (playing && !paused) {
    if (QueryWord("status cdaudio mode", "STOPPED")) {
      // The disc has played to its end. In shuffle the end of the last track is the end of a
      // shuffled track like any other, and in selected-only mode a restart must not play an
      // unselected track 1 through; both go on by their own rule, and the drive, just
      // restarted, needs no asking about its track in this poll.
      if (shuffle) {
        ShuffleOn(Track(currentTrack) != nullptr ? currentTrack : 1);
        return;
      }
      if (repeat && selectedOnly) {
        currentTrack = 1;
        WalkSelected(1);
        return;
      }
      if (repeat) {
        currentTrack = 1;
        PlayCurrent();
      }
    }
    Query("status cdaudio current track");
    const int n = ReadNumber(replyText);
    // Only a track of the table can become current; a failed or stray reply is passed over.
    if (Track(n) != nullptr && n != currentTrack) {
      currentTrack = n;
      if (shuffle) {
        ShuffleOn(n);
      } else if (selectedOnly) {
        WalkSelected(n);
      }
    }
  }
}

void TAudioCD::ShuffleOn(int reached) {
  const int pick = PickShuffleTrack();
  if (pick != -1) {
    currentTrack = pick;
    PlayCurrent();
    return;
  }
  Stop();
  const int next = PickShuffleTrack();
  // Nothing eligible even in a fresh cycle (selected only, nothing selected): rest on the
  // track reached.
  currentTrack = next == -1 ? reached : next;
}

void TAudioCD::SetVolume(std::uint16_t value) {
  const unsigned v = value > 100 ? 100u : value;
  const auto word = static_cast<std::uint16_t>(v * 65535u / 100u);
  leftVolume = word;
  rightVolume = word;
  if (!auxFound_) return;  // no CD line: no other device is touched in its place
  aux_.SetVolume(auxDevice, leftVolume + rightVolume * 65536u);
}

int TAudioCD::GetVolume() {
  std::uint32_t volume = 0;
  if (auxFound_ && aux_.GetVolume(auxDevice, &volume) == MMSYSERR_NOERROR) {
    leftVolume = static_cast<std::uint16_t>(volume & 0xFFFF);
    rightVolume = static_cast<std::uint16_t>(volume >> 16);
  }
  // Without a device (or a failed read) the words last known stand, so the knob stays put.
  return static_cast<int>((unsigned{leftVolume} + rightVolume) * 50u / 65535u);
}
