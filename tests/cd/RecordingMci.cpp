/*
 * Logs each string command before forwarding it, so failed commands are in the log too, and later
 * picks the track starts out of that log.
 */
#include "tests/cd/RecordingMci.h"

#include <cstdlib>

unsigned RecordingMci::sendString(const char* command, char* reply, std::size_t replySize) {
  sent.emplace_back(command);
  return device_.sendString(command, reply, replySize);
}

bool RecordingMci::errorString(unsigned code, char* text, std::size_t size) {
  return device_.errorString(code, text, size);
}

std::vector<int> RecordingMci::TrackPlays() const {
  static const std::string kPrefix = "play cdaudio from ";
  std::vector<int> tracks;
  for (const std::string& command : sent) {
    // "play cdaudio from 12" yields 12, while "play cdaudio from 3:2:17" is skipped.
    if (command.rfind(kPrefix, 0) != 0) continue;
    const std::string rest = command.substr(kPrefix.size());
    if (rest.find(':') != std::string::npos) continue;  // a seek, not a track start
    tracks.push_back(std::atoi(rest.c_str()));
  }
  return tracks;
}
