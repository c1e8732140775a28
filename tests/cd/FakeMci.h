#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/mci/Mci.h"

// A scripted string-command device: every command must be the next expected one, in order;
// anything else fails the running test. Each step writes its reply (also on failure, as a
// driver may leave bytes behind) and returns its result code.
class FakeMci : public Mci {
 public:
  struct Step {
    std::string command;  // a trailing '*' matches any command with that prefix
    std::string reply;
    unsigned result = 0;
    bool raw = false;  // reply written byte for byte, with no terminating zero added
  };

  FakeMci& Expect(std::string command, std::string reply = "", unsigned result = 0);
  // The reply's bytes as they are (embedded zeros, or none at all), at most the buffer's size.
  FakeMci& ExpectRaw(std::string command, std::string bytes, unsigned result = 0);

  unsigned sendString(const char* command, char* reply, std::size_t replySize) override;
  bool errorString(unsigned code, char* text, std::size_t size) override;

  // Every step of the script has been used.
  bool Done() const { return script_.empty(); }
  std::size_t Pending() const { return script_.size(); }

  std::vector<std::string> sent;                      // every command, in order
  std::map<unsigned, std::string> errors;             // texts for errorString
  std::function<void(const std::string&)> onCommand;  // runs before a command is answered

 private:
  std::deque<Step> script_;
};
