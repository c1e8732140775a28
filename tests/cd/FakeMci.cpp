/*
 * Answers string commands from a queue of expected steps and fails the running test on a departure
 * from it. Expect and ExpectRaw add steps and return the object, so calls can be chained.
 * sendString logs the command, runs onCommand, checks the buffer arguments and then compares with
 * the front step. Only a match removes the step and writes its reply.
 */
#include "tests/cd/FakeMci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr unsigned kUnexpected = 999;  // the code an unscripted command gets
}

FakeMci& FakeMci::Expect(std::string command, std::string reply, unsigned result) {
  script_.push_back({std::move(command), std::move(reply), result, false});
  return *this;
}

FakeMci& FakeMci::ExpectRaw(std::string command, std::string bytes, unsigned result) {
  script_.push_back({std::move(command), std::move(bytes), result, true});
  return *this;
}

unsigned FakeMci::sendString(const char* command, char* reply, std::size_t replySize) {
  const std::string text = command;
  sent.push_back(text);
  if (onCommand) onCommand(text);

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
  // A copy, because want refers into it and the reply is read after pop_front.
  Step step = script_.front();
  const std::string& want = step.command;
  // "play*" accepts any command starting with "play"; the empty check keeps back() off an empty
  // string.
  const bool match = !want.empty() && want.back() == '*'
                         ? text.rfind(want.substr(0, want.size() - 1), 0) == 0
                         : text == want;
  if (!match) {
    ADD_FAILURE() << "unexpected command \"" << text << "\", expected \"" << want << "\"";
    return kUnexpected;
  }
  script_.pop_front();
  if (reply != nullptr && replySize > 0) {
    if (step.raw) {
      std::memcpy(reply, step.reply.data(), std::min(step.reply.size(), replySize));
    } else if (!step.reply.empty()) {
      // Keeps one byte for the terminator: 63 characters at most in a 64-byte buffer. An empty
      // reply leaves the buffer untouched.
      const std::size_t n = std::min(step.reply.size(), replySize - 1);
      std::memcpy(reply, step.reply.data(), n);
      reply[n] = '\0';
    }
  }
  return step.result;
}

bool FakeMci::errorString(unsigned code, char* text, std::size_t size) {
  auto it = errors.find(code);
  // A size of 0 must stop here, or size - 1 would wrap round.
  if (it == errors.end() || size == 0) return false;
  const std::size_t n = std::min(it->second.size(), size - 1);
  std::memcpy(text, it->second.data(), n);
  text[n] = '\0';
  return true;
}
