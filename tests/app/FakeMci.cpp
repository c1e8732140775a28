/*
 * Stands in for the CD device by table lookup: the exact command text is the key into failures
 * first and replies second. InsertDisc and RemoveDisc only rewrite entries of replies, so a test
 * changes the disc between commands and the player notices at its next status query.
 */
#include "tests/app/FakeMci.h"

#include <cstdio>
#include <cstring>

unsigned FakeMci::sendString(const char* command, char* reply, std::size_t replySize) {
  // Recorded before the failure lookup, so commands that fail are counted too.
  commands.emplace_back(command);
  if (auto f = failures.find(command); f != failures.end()) return f->second;
  if (reply && replySize > 0) {
    auto r = replies.find(command);
    const std::string text = r == replies.end() ? std::string() : r->second;
    std::snprintf(reply, replySize, "%s", text.c_str());
  }
  return 0;
}

bool FakeMci::errorString(unsigned code, char* text, std::size_t size) {
  std::snprintf(text, size, "fake error %u", code);
  return true;
}

int FakeMci::Count(const std::string& text, bool prefix) const {
  int n = 0;
  for (const std::string& c : commands)
    if (prefix ? c.rfind(text, 0) == 0 : c == text) ++n;
  return n;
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

void FakeMci::RemoveDisc() {
  // The track count and lengths stay in the map; only the media and mode answers change.
  replies["status cdaudio media present"] = "false";
  SetMode("open");
}
