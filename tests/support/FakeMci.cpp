// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FakeMci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Stands in for the MCI command interface and records what it is sent. Each command is logged and
// shown to the onCommand hook, then goes to the attached device if there is one, to the ordered
// script in script mode, or else to the failures and replies tables. The script demands an exact
// sequence, while the tables answer in any order and as often as asked. InsertDisc and RemoveDisc
// fill the tables, and Count, Take and TrackPlays read the log.
constexpr unsigned kUnexpected = 999;  // the code an unscripted command gets
}

unsigned FakeMci::sendString(const char* command, char* reply, std::size_t replySize) {
  const std::string text = command;
  commands.push_back(text);
  // The hook runs before the answer is looked up, so it can change the tables or script for this
  // very command, which it already finds in the log.
  if (onCommand) onCommand(text);
  if (device_) return device_->sendString(command, reply, replySize);
  if (mode_ == kScript) return Scripted(text, reply, replySize);

  // A listed failure wins over a reply for the same text and leaves the reply buffer untouched; a
  // command in neither table succeeds with an empty reply.
  if (auto f = failures.find(text); f != failures.end()) return f->second;
  if (reply && replySize > 0) {
    auto r = replies.find(text);
    std::snprintf(reply, replySize, "%s", r == replies.end() ? "" : r->second.c_str());
  }
  return 0;
}

unsigned FakeMci::Scripted(const std::string& text, char* reply, std::size_t replySize) {
  // Queries pass the 64-character buffer; every other command passes none.
  if (text.rfind("status ", 0) == 0) {
    EXPECT_NE(reply, nullptr) << text;
    EXPECT_EQ(replySize, 64u) << text;
  } else {
    EXPECT_EQ(reply, nullptr) << text;
    EXPECT_EQ(replySize, 0u) << text;
  }

  if (script_.empty()) {
    ADD_FAILURE() << "unexpected command \"" << text << "\" (script used up)";
    return kUnexpected;
  }
  // A copy, because pop_front below destroys the queued step while its reply and result are still
  // needed.
  Step step = script_.front();
  const std::string& want = step.command;
  // A trailing * makes the step match by prefix: "play*" accepts any command that starts with
  // "play".
  const bool match = !want.empty() && want.back() == '*'
                         ? text.rfind(want.substr(0, want.size() - 1), 0) == 0
                         : text == want;
  if (!match) {
    ADD_FAILURE() << "unexpected command \"" << text << "\", expected \"" << want << "\"";
    // The step stays queued after a mismatch, so the next command is compared with it again.
    return kUnexpected;
  }
  script_.pop_front();
  if (reply != nullptr && replySize > 0) {
    if (step.raw) {
      // Raw bytes get no terminating zero, so a 64-byte reply fills the whole buffer; a normal
      // reply is cut to 63 characters plus the zero.
      std::memcpy(reply, step.reply.data(), std::min(step.reply.size(), replySize));
    } else if (!step.reply.empty()) {
      const std::size_t n = std::min(step.reply.size(), replySize - 1);
      std::memcpy(reply, step.reply.data(), n);
      reply[n] = '\0';
    }
  }
  return step.result;
}

bool FakeMci::errorString(unsigned code, char* text, std::size_t size) {
  if (device_) return device_->errorString(code, text, size);
  if (auto it = errors.find(code); it != errors.end()) {
    if (size == 0) return false;
    const std::size_t n = std::min(it->second.size(), size - 1);
    std::memcpy(text, it->second.data(), n);
    text[n] = '\0';
    return true;
  }
  // Script mode reports a code with no listed text as unknown; table mode makes up a text for it.
  if (mode_ == kScript) return false;
  std::snprintf(text, size, "fake error %u", code);
  return true;
}

FakeMci& FakeMci::Expect(std::string command, std::string reply, unsigned result) {
  script_.push_back({std::move(command), std::move(reply), result, false});
  return *this;
}

FakeMci& FakeMci::ExpectRaw(std::string command, std::string bytes, unsigned result) {
  script_.push_back({std::move(command), std::move(bytes), result, true});
  return *this;
}

void FakeMci::InsertDisc(int tracks, const std::string& length) {
  replies["status cdaudio media present"] = "true";
  replies["status cdaudio type track 1"] = "audio";
  replies["status cdaudio number of tracks"] = std::to_string(tracks);
  for (int i = 1; i <= tracks; ++i)
    replies["status cdaudio length track " + std::to_string(i)] = length;
  replies["status cdaudio current track"] = "1";
  SetMode("stopped");
  SetPosition("01:00:00:00");
}

// Only the media and mode answers change here; the track count and lengths from InsertDisc stay in
// the table.
void FakeMci::RemoveDisc() {
  replies["status cdaudio media present"] = "false";
  SetMode("open");
}

int FakeMci::Count(const std::string& text, bool prefix) const {
  int n = 0;
  for (const std::string& c : commands)
    if (prefix ? c.rfind(text, 0) == 0 : c == text) ++n;
  return n;
}

// The swap leaves the log empty, so the next call returns only commands sent since this one.
std::vector<std::string> FakeMci::Take() {
  std::vector<std::string> taken;
  taken.swap(commands);
  return taken;
}

std::vector<int> FakeMci::TrackPlays() const {
  static const std::string kPrefix = "play cdaudio from ";
  std::vector<int> tracks;
  for (const std::string& command : commands) {
    if (command.rfind(kPrefix, 0) != 0) continue;
    // "play cdaudio from 3 to 4" leaves "3 to 4", from which atoi reads 3; "03:10:00:00" has a
    // colon and is skipped.
    const std::string rest = command.substr(kPrefix.size());
    if (rest.find(':') != std::string::npos) continue;  // a seek, not a track start
    tracks.push_back(std::atoi(rest.c_str()));
  }
  return tracks;
}
