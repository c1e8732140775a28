// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/PrivatePulseServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs a disposable PulseAudio or PipeWire setup as child processes inside one temporary folder.
// Start checks the programs, makes the folder and sets the environment before the first fork,
// because every child and every pactl call inherits its server address and paths from there.
// StartServer then launches the daemons and polls until they answer, and Restart reuses it with
// the folder, socket path and bus unchanged. The pids in servers_ are kept in launch order: Freeze
// signals the last one, while Kill and the destructor end them in reverse through Finish, which
// also reaps them.
bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all(path);
  std::size_t from = 0;
  while (from <= all.size()) {
    // Clamping npos to the size lets the last entry go through the same code: for "/bin:/usr/bin"
    // (13 characters) the ranges are 0-4 and 5-13, then from becomes 14 and the loop ends.
    const std::size_t to = std::min(all.find(':', from), all.size());
    const std::string candidate = all.substr(from, to - from) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

// Runs in the forked child and must not return, or the child would carry on as a second copy of
// the test. The pointers borrow from argv, which outlives the call; _exit skips the exit handlers
// and stdio buffers inherited from the parent.
[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

struct Needs {
  PrivatePulseServer::Kind kind;
  std::vector<const char*> programs;
};

const Needs kNeeds[] = {
    {PrivatePulseServer::Kind::PulseAudio, {"pulseaudio", "pactl", "parec"}},
    {PrivatePulseServer::Kind::PipeWire,
     {"pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon", "pactl", "parec"}},
};

// PipeWire runs its graph at 48 kHz unless told otherwise; at the disc's own rate nothing is
// resampled, so the monitor hands back the samples as played.
const char kPipeWireRate[] =
    "context.properties = {\n"
    "  default.clock.rate = 44100\n"
    "  default.clock.allowed-rates = [ 44100 ]\n"
    "}\n";

}  // namespace

const char* PrivatePulseServer::KindName(Kind kind) {
  return kind == Kind::PulseAudio ? "PulseAudio" : "PipeWire";
}

PrivatePulseServer::~PrivatePulseServer() {
  // A stopped process does not act on SIGTERM until it is continued, so without this a frozen
  // server would sit out Finish's whole grace period.
  Freeze(false);
  for (auto it = servers_.rbegin(); it != servers_.rend(); ++it) Finish(*it, SIGTERM);
  if (bus_ > 0) Finish(bus_, SIGTERM);
  if (!dir_.empty()) {
    // The error_code overload reports failure without throwing, which matters in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

bool PrivatePulseServer::Installed(std::string& why) const {
  for (const Needs& needs : kNeeds) {
    if (needs.kind != kind_) continue;
    for (const char* program : needs.programs) {
      if (!OnPath(program)) {
        why = std::string(program) + " is not installed";
        return false;
      }
    }
  }
  return true;
}

bool PrivatePulseServer::Start(std::string& why) {
  if (!Installed(why)) return false;
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/velmora-pulse-XXXXXX";
  if (!::mkdtemp(pattern)) {
    why = "cannot make a temporary folder";
    return false;
  }
  dir_ = pattern;
  // Everything the servers and their clients look at lives in the folder: no user session,
  // no autospawn, no other server, no system bus needed.
  for (const char* var :
       {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH", "PULSE_CONFIG_PATH",
        "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "PIPEWIRE_RUNTIME_DIR"}) {
    ::setenv(var, dir_.c_str(), 1);
  }
  ::unsetenv("PIPEWIRE_REMOTE");
  if (kind_ == Kind::PulseAudio) {
    socket_ = dir_ + "/native";
  } else {
    ::setenv("PULSE_RUNTIME_PATH", (dir_ + "/pulse").c_str(), 1);
    socket_ = dir_ + "/pulse/native";
    // ofstream creates no folders, and the rate file must be in place before StartServer launches
    // pipewire, which looks for it under XDG_CONFIG_HOME.
    std::filesystem::create_directories(dir_ + "/pipewire/pipewire.conf.d");
    std::ofstream(dir_ + "/pipewire/pipewire.conf.d/velmora-rate.conf") << kPipeWireRate;
    const std::string bus = dir_ + "/bus";
    // With --nofork the pid from Spawn stays that of the daemon itself, so Finish can signal and
    // reap it.
    bus_ =
        Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus},
              dir_ + "/bus.log");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
    for (int i = 0; i < 100 && !std::filesystem::exists(bus); ++i)
      std::this_thread::sleep_for(20ms);
  }
  ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
  return StartServer(why);
}

bool PrivatePulseServer::StartServer(std::string& why) {
  // Spawn truncates its output files, so the counter keeps the first run's logs when Restart
  // starts a second.
  const std::string log = dir_ + "/server" + std::to_string(++starts_) + ".log";
  if (kind_ == Kind::PulseAudio) {
    // -n skips the default startup script, leaving just the modules named here; --daemonize=no
    // keeps the spawned pid valid.
    std::vector<std::string> argv = {
        "pulseaudio",
        "-n",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "--disable-shm=yes",
        "--system=false",
        "--log-target=stderr",
        "-L",
        "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1",
        "-L",
        std::string("module-null-sink sink_name=") + kSink + " rate=44100 format=s16le channels=2"};
    if (suspendIdle_) argv.insert(argv.end(), {"-L", "module-suspend-on-idle timeout=1"});
    // VELMORA_PULSE_LOG=debug: every rewind, underrun and request in the server's log.
    if (const char* level = std::getenv("VELMORA_PULSE_LOG")) {
      argv.insert(argv.end(), {std::string("--log-level=") + level, "--log-time=yes"});
    }
    // Recorded before the wait, so a server that never answers is still ended by the destructor.
    servers_.push_back(Spawn(argv, log));
    if (WaitForServer()) return true;
    why = "the private pulseaudio server did not come up";
    return false;
  }
  servers_.push_back(Spawn({"pipewire"}, log + ".pipewire"));
  // The session manager gives up at once when PipeWire is not listening yet (and without it
  // nothing is linked and no default is kept): it starts once the socket is there.
  const std::string socket = dir_ + "/pipewire-0";
  for (int i = 0; i < 250 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(20ms);
  if (!std::filesystem::exists(socket)) {
    why = "the private pipewire server did not come up";
    return false;
  }
  servers_.push_back(Spawn({"wireplumber"}, log + ".wireplumber"));
  // Has to be pushed last: Freeze acts on servers_.back(), which must be the process that answers
  // clients.
  servers_.push_back(Spawn({"pipewire-pulse"}, log + ".pulse"));
  if (!WaitForServer()) {
    why = "the private pipewire-pulse server did not come up";
    return false;
  }
  int status = -1;
  Run(std::string("pactl load-module module-null-sink sink_name=") + kSink +
          " rate=44100 format=s16le channels=2" +
          (suspendIdle_ ? " sink_properties=session.suspend-timeout-seconds=1" : "") +
          " >/dev/null 2>&1",
      &status);
  if (status != 0) {
    why = "pipewire-pulse would not load a null sink";
    return false;
  }
  // The sink is there once the session manager has linked it in; only then can it become
  // the default.
  for (int i = 0; i < 750; ++i) {
    Run(std::string("pactl set-default-sink ") + kSink + " >/dev/null 2>&1");
    // The set command's own status is ignored, since early tries may fail; success is the server
    // naming the sink at the very start of its reply.
    if (Run("pactl get-default-sink 2>/dev/null").find(kSink) == 0) return true;
    std::this_thread::sleep_for(20ms);
  }
  why = "the null sink did not appear on pipewire-pulse";
  return false;
}

// Polls with a real client, since a socket file alone does not prove that the server answers. The
// sleeps add up to 5 seconds (200 x 25 ms), plus the time pactl takes.
bool PrivatePulseServer::WaitForServer() {
  for (int i = 0; i < 200; ++i) {
    int status = -1;
    Run("pactl info >/dev/null 2>&1", &status);
    if (status == 0) return true;
    std::this_thread::sleep_for(25ms);
  }
  return false;
}

void PrivatePulseServer::Kill() {
  for (auto it = servers_.rbegin(); it != servers_.rend(); ++it) Finish(*it, SIGKILL);
  // These pids are reaped and may be reused by the system, so neither Freeze nor the destructor
  // may see them again.
  servers_.clear();
  // A killed PipeWire leaves its socket behind; a new one is known to listen once it is back.
  std::error_code ignored;
  if (kind_ == Kind::PipeWire) std::filesystem::remove(dir_ + "/pipewire-0", ignored);
}

bool PrivatePulseServer::Restart(std::string& why) {
  Kill();
  return StartServer(why);
}

void PrivatePulseServer::Freeze(bool frozen) {
  if (!servers_.empty()) ::kill(servers_.back(), frozen ? SIGSTOP : SIGCONT);
}

// The shell inherits this process's environment, hence PULSE_SERVER. Only stdout is captured; a
// status of -1 means the pipe failed or the shell did not exit normally.
std::string PrivatePulseServer::Run(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return out;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = ::pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// Returns without waiting for the program: a failed exec shows up only as a child that exits with
// 127, while a failed fork gives -1, which Finish ignores. Stderr goes to outFile plus ".err".
pid_t PrivatePulseServer::Spawn(const std::vector<std::string>& argv, const std::string& outFile) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int log = ::open((outFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) ::dup2(out, 1);
    if (log >= 0) ::dup2(log, 2);
    Exec(argv);
  }
  return pid;
}

bool PrivatePulseServer::AwaitSuspended(int timeoutMs) {
  // Counts only the sleeps, so the real wait is longer by the pactl runs; a timeout of 0 returns
  // false without asking.
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    const std::string sinks = Run("pactl list sinks short 2>/dev/null");
    const std::size_t at = sinks.find(kSink);
    const std::size_t eol = sinks.find('\n', at);
    // The search stays within our sink's own line, so another suspended sink does not count. The
    // npos test must come first, as substr throws on such a start.
    if (at != std::string::npos &&
        sinks.substr(at, eol - at).find("SUSPENDED") != std::string::npos)
      return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

void PrivatePulseServer::Finish(pid_t pid, int signal) {
  // kill treats 0 and negative ids as process groups or, for -1, every process it may signal, so
  // an unset or failed pid must stop here.
  if (pid <= 0) return;
  ::kill(pid, signal);
  // Allows about 2 seconds (100 x 20 ms) for a normal exit before SIGKILL; waitpid also reaps the
  // child, so no zombie is left.
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}
