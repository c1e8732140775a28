#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A PulseAudio server of our own in a temporary folder, with one null sink, "velmora_test",
// whose monitor records exactly what was played. Start points PULSE_SERVER at it for this
// process and the tools it runs; the destructor kills it and removes the folder.
class PrivatePulseServer {
 public:
  static constexpr const char* kSink = "velmora_test";

  PrivatePulseServer() = default;
  ~PrivatePulseServer();
  PrivatePulseServer(const PrivatePulseServer&) = delete;
  PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

  // False (with the reason) when pulseaudio is not installed or does not come up.
  bool Start(std::string& why);
  const std::string& Dir() const { return dir_; }

  // Runs a command with the server's environment; returns its output, and the exit status.
  static std::string Run(const std::string& command, int* status = nullptr);
  // Starts a program in the background with stdout going to outFile; returns its pid.
  pid_t Spawn(const std::vector<std::string>& argv, const std::string& outFile);
  static void Finish(pid_t pid, int signal);

 private:
  std::string dir_;
  pid_t server_ = -1;
};
