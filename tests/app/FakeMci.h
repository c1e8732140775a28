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

  // How many commands equal text, or start with it when prefix is set.
  int Count(const std::string& text, bool prefix = false) const;

  // A disc of n tracks, each of the given length (mm:ss:ff), stopped at the start of track 1.
  void InsertDisc(int tracks, const std::string& length = "04:05:00");
  void RemoveDisc();
  void SetMode(const std::string& mode) { replies["status cdaudio mode"] = mode; }
  void SetPosition(const std::string& tmsf) { replies["status cdaudio position"] = tmsf; }

  std::map<std::string, std::string> replies;
  std::map<std::string, unsigned> failures;  // command -> error code
  std::vector<std::string> commands;
};
