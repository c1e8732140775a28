#pragma once

#include <string>
#include <vector>

#include "platform/mci/Mci.h"

// Passes every command on to a real device and remembers it, so tests can see which tracks
// were started without scripting the replies.
class RecordingMci : public Mci {
 public:
  explicit RecordingMci(Mci& device) : device_(device) {}

  unsigned sendString(const char* command, char* reply, std::size_t replySize) override;
  bool errorString(unsigned code, char* text, std::size_t size) override;

  // The track numbers of the "play cdaudio from N" commands sent, in order.
  std::vector<int> TrackPlays() const;

  std::vector<std::string> sent;

 private:
  Mci& device_;
};
