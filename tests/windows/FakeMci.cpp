/*
 * Answers commands from a table keyed by the exact command text, logging each one before its reply
 * is looked up. InsertDisc and RemoveDisc act out a disc change by rewriting that table, so the
 * player notices only when it next asks. Take empties the log, which lets a test look at one
 * step's commands.
 */
#include "tests/windows/FakeMci.h"

#include <cstdio>

unsigned FakeMci::sendString(const char* command, char* reply, std::size_t replySize) {
  commands.emplace_back(command);
  if (reply && replySize > 0) {
    auto r = replies.find(command);
    std::snprintf(reply, replySize, "%s", r == replies.end() ? "" : r->second.c_str());
  }
  return 0;
}

bool FakeMci::errorString(unsigned code, char* text, std::size_t size) {
  std::snprintf(text, size, "fake error %u", code);
  return true;
}

void FakeMci::InsertDisc(int tracks) {
  replies["status cdaudio media present"] = "true";
  replies["status cdaudio type track 1"] = "audio";
  replies["status cdaudio number of tracks"] = std::to_string(tracks);
  for (int i = 1; i <= tracks; ++i)
    replies["status cdaudio length track " + std::to_string(i)] = "04:05:00";
  replies["status cdaudio current track"] = "1";
  replies["status cdaudio mode"] = "stopped";
  replies["status cdaudio position"] = "01:00:00:00";
}

void FakeMci::RemoveDisc() {
  // The last disc's track count and lengths stay in the table.
  replies["status cdaudio media present"] = "false";
  replies["status cdaudio mode"] = "open";
}

std::vector<std::string> FakeMci::Take() {
  std::vector<std::string> taken;
  taken.swap(commands);
  return taken;
}
