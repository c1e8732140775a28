// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>
#include <vector>

// A sound server of our own that speaks the PulseAudio protocol, in a temporary folder, with
// one null sink, "velmora_test" (the default sink), whose monitor records what was played:
// either PulseAudio itself, or PipeWire with WirePlumber and pipewire-pulse on a private
// session bus. Start points PULSE_SERVER (and the runtime and config folders) at it for this
// process and the tools it runs; only the processes started here are ever signalled, by
// their ids, and the destructor ends them and removes the folder.
class PrivatePulseServer {
 public:
  enum class Kind { PulseAudio, PipeWire };
  static constexpr const char* kSink = "velmora_test";

  // suspendIdle: the sink is suspended after a second with nothing playing (as desktop
  // PulseAudio's module-suspend-on-idle and PipeWire's session manager do, sooner).
  explicit PrivatePulseServer(Kind kind = Kind::PulseAudio, bool suspendIdle = false)
      : kind_(kind), suspendIdle_(suspendIdle) {}
  ~PrivatePulseServer();
  PrivatePulseServer(const PrivatePulseServer&) = delete;
  PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

  static const char* KindName(Kind kind);
  friend void PrintTo(Kind kind, std::ostream* os) { *os << KindName(kind); }
  // False (with the reason) when the server's programs are not installed or do not come up.
  bool Start(std::string& why);
  // False (with the reason) when a program the server needs is not installed: a test skips
  // then, and fails when an installed server does not come up.
  bool Installed(std::string& why) const;
  const std::string& Dir() const { return dir_; }
  // Kills the server now (SIGKILL; the folder and the session bus stay).
  void Kill();
  // A new server on the same socket, with its null sink (after Kill).
  bool Restart(std::string& why);
  // Stops or continues the process that answers the protocol (SIGSTOP / SIGCONT).
  void Freeze(bool frozen);

  // Runs a command with the server's environment; returns its output, and the exit status.
  static std::string Run(const std::string& command, int* status = nullptr);
  // Starts a program in the background with stdout going to outFile; returns its pid.
  pid_t Spawn(const std::vector<std::string>& argv, const std::string& outFile);
  static void Finish(pid_t pid, int signal);
  // Waits up to timeoutMs for the sink to be suspended; false if it never was.
  static bool AwaitSuspended(int timeoutMs);

 private:
  bool StartServer(std::string& why);
  bool WaitForServer();

  const Kind kind_;
  const bool suspendIdle_;
  std::string dir_;
  std::string socket_;
  int starts_ = 0;
  pid_t bus_ = -1;
  // The protocol server last (pulseaudio, or pipewire, wireplumber, pipewire-pulse).
  std::vector<pid_t> servers_;
};
