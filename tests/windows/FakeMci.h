#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/mci/Mci.h"

// A scripted "cdaudio" device: each command gets the reply set for it (empty by default) and
// result 0; every command is recorded.
class FakeMci : public Mci {
 public:
  unsigned sendString(const char* command, char* reply, std::size_t replySize) override;
  bool errorString(unsigned code, char* text, std::size_t size) override;

  // A disc of n tracks, stopped at the start of track 1.
  void InsertDisc(int tracks);
  void RemoveDisc();
  // The commands sent since the last call, and forgets them.
  std::vector<std::string> Take();

  std::map<std::string, std::string> replies;
  std::vector<std::string> commands;
};
