// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/mci/Mci.h"

// A stand-in "cdaudio" device for tests, in one of three ways of answering:
// - kReplies (the default): each command gets the reply set for it in replies (empty when
//   none) and result 0, or the code set for it in failures. Codes without a text in errors
//   read as "fake error N".
// - kScript: every command must be the next one queued with Expect, in order; anything else
//   fails the running test (result 999). Queries must pass the 64-character buffer and every
//   other command none. Codes without a text in errors have none.
// - forwarding (the Mci& constructor): every command goes on to a real device.
// In every way each command is logged first, then onCommand runs, then it is answered.
class FakeMci : public Mci {
 public:
  enum Mode { kReplies, kScript };

  struct Step {
    std::string command;  // a trailing '*' matches any command with that prefix
    std::string reply;
    unsigned result = 0;
    bool raw = false;  // reply written byte for byte, with no terminating zero added
  };

  explicit FakeMci(Mode mode = kReplies) : mode_(mode) {}
  explicit FakeMci(Mci& device) : device_(&device) {}

  unsigned sendString(const char* command, char* reply, std::size_t replySize) override;
  bool errorString(unsigned code, char* text, std::size_t size) override;

  // kScript: queues the next command and its answer. A step writes its reply (also on
  // failure, as a driver may leave bytes behind); an empty reply leaves the buffer as it was.
  FakeMci& Expect(std::string command, std::string reply = "", unsigned result = 0);
  // The reply's bytes as they are (embedded zeros, or none at all), at most the buffer's size.
  FakeMci& ExpectRaw(std::string command, std::string bytes, unsigned result = 0);
  // Every queued step has been used.
  bool Done() const { return script_.empty(); }
  std::size_t Pending() const { return script_.size(); }

  // kReplies: a disc of n tracks, each of the given length (mm:ss:ff), stopped at the start
  // of track 1; and the drive left open with no disc.
  void InsertDisc(int tracks, const std::string& length = "04:05:00");
  void RemoveDisc();
  void SetMode(const std::string& mode) { replies["status cdaudio mode"] = mode; }
  void SetPosition(const std::string& tmsf) { replies["status cdaudio position"] = tmsf; }

  // How many logged commands equal text, or start with it when prefix is set.
  int Count(const std::string& text, bool prefix = false) const;
  // The commands logged since the last call, and forgets them.
  std::vector<std::string> Take();
  // The track numbers of the "play cdaudio from N" commands logged, in order (seeks left out).
  std::vector<int> TrackPlays() const;

  std::vector<std::string> commands;                  // every command, in order
  std::map<std::string, std::string> replies;         // kReplies: command -> reply
  std::map<std::string, unsigned> failures;           // kReplies: command -> error code
  std::map<unsigned, std::string> errors;             // texts for errorString
  std::function<void(const std::string&)> onCommand;  // runs before a command is answered

 private:
  unsigned Scripted(const std::string& text, char* reply, std::size_t replySize);

  Mode mode_ = kReplies;
  Mci* device_ = nullptr;
  std::deque<Step> script_;
};
