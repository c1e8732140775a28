// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/OutputProbe.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// A client configuration that names a server elsewhere leaves the choice to the library.
bool ConfigNamesServer() {
  std::vector<std::string> files = {"/etc/pulse/client.conf"};
  if (const char* own = std::getenv("PULSE_CLIENTCONFIG"); own && *own) files.push_back(own);
  // XDG_CONFIG_HOME replaces ~/.config, so HOME counts only when that variable is unset or empty.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    files.push_back(std::string(config) + "/pulse/client.conf");
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    files.push_back(std::string(home) + "/.config/pulse/client.conf");
  }
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t at = line.find_first_not_of(" \t");
      // Compares just the 14 characters of the key, so "  default-server = x" matches, while a
      // line commented out with ; or # does not. A file that cannot be opened yields no lines and
      // is passed over.
      if (at != std::string::npos && line.compare(at, 14, "default-server") == 0) return true;
    }
  }
  return false;
}

}  // namespace

std::string OutputProbe::SocketPath() {
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) {
    std::string s(server);
    // One local address only; a list, a host or a TCP address is for the library.
    if (s.find_first_of(" ") != std::string::npos) return {};
    if (s.rfind("unix:", 0) == 0) s = s.substr(5);
    // "unix:/tmp/p" gives "/tmp/p"; "tcp:host" does not start with a slash and gives an empty
    // path, which ServerMayAnswer takes as a maybe.
    return s.rfind('/', 0) == 0 ? s : std::string();
  }
  if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime) {
    // This variable names the server's own folder, so no "pulse" part is added, unlike below.
    return std::string(runtime) + "/native";
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    return std::string(runtime) + "/pulse/native";
  }
  return {};
}

bool OutputProbe::ServerMayAnswer() {
  // Read once per process: a later change to the files or variables is not noticed here, though
  // SocketPath is worked out afresh on each call.
  static const bool elsewhere = ConfigNamesServer();
  if (elsewhere) return true;
  const std::string path = SocketPath();
  sockaddr_un address{};
  // With >= a path that fits leaves a byte for the terminating zero, which the memcpy below copies
  // too.
  if (path.empty() || path.size() >= sizeof address.sun_path) return true;
  if (::access(path.c_str(), F_OK) != 0) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Failing to get a descriptor says nothing about the server, so the answer stays true.
  if (fd < 0) return true;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool answers =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

bool OutputProbe::AlsaDeviceExists() {
  DIR* dir = ::opendir("/dev/snd");
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::size_t n = std::strlen(entry->d_name);
    // ALSA names its PCM nodes like pcmC0D0p, ending in p for playback and c for capture, so a
    // card that only records does not count.
    if (std::strncmp(entry->d_name, "pcmC", 4) == 0 && n > 0 && entry->d_name[n - 1] == 'p') {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}
