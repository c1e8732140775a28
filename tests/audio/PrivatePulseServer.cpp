#include "tests/audio/PrivatePulseServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all(path);
  std::size_t from = 0;
  while (from <= all.size()) {
    const std::size_t to = std::min(all.find(':', from), all.size());
    const std::string candidate = all.substr(from, to - from) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

[[noreturn]] void Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

}  // namespace

PrivatePulseServer::~PrivatePulseServer() {
  if (server_ > 0) Finish(server_, SIGTERM);
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

bool PrivatePulseServer::Start(std::string& why) {
  if (!OnPath("pulseaudio") || !OnPath("pactl") || !OnPath("parec")) {
    why = "pulseaudio, pactl or parec is not installed";
    return false;
  }
  char pattern[] = "/tmp/velmora-pulse-XXXXXX";
  if (!::mkdtemp(pattern)) {
    why = "cannot make a temporary folder";
    return false;
  }
  dir_ = pattern;
  // Everything the server and its clients look at lives in the folder: no user session, no
  // autospawn, no other server.
  for (const char* var : {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH",
                          "PULSE_CONFIG_PATH", "XDG_CONFIG_HOME"}) {
    ::setenv(var, dir_.c_str(), 1);
  }
  const std::string socket = dir_ + "/native";
  ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  server_ = Spawn(
      {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
       "--system=false", "--log-target=stderr", "-L",
       "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
       std::string("module-null-sink sink_name=") + kSink + " rate=44100 format=s16le channels=2"},
      dir_ + "/server.log");
  for (int i = 0; i < 100; ++i) {
    int status = -1;
    Run("pactl info >/dev/null 2>&1", &status);
    if (status == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  why = "the private pulseaudio server did not come up";
  return false;
}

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

void PrivatePulseServer::Finish(pid_t pid, int signal) {
  if (pid <= 0) return;
  ::kill(pid, signal);
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}
