// SPDX-License-Identifier: GPL-3.0-or-later
// The cheap look at whether the server's socket answers, against sockets made here.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/OutputProbe.h"

namespace {

// A unix socket at path; listening, or bound and closed again (as a killed server leaves it).
int Socket(const std::string& path, bool listening) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (listening) {
    ::listen(fd, 4);
    return fd;
  }
  ::close(fd);
  return -1;
}

TEST(OutputProbeTest, SaysNoOnlyWhenTheSocketCertainlyDoesNotAnswer) {
  // A system-wide client.conf that names a server hands every look to the library.
  std::ifstream system("/etc/pulse/client.conf");
  for (std::string line; std::getline(system, line);) {
    const std::size_t at = line.find_first_not_of(" \t");
    if (at != std::string::npos && line.compare(at, 14, "default-server") == 0) {
      GTEST_SKIP() << "/etc/pulse/client.conf names a server";
    }
  }
  char pattern[] = "/tmp/velmora-probe-XXXXXX";
  ASSERT_TRUE(::mkdtemp(pattern));
  const std::string dir = pattern;
  ::setenv("HOME", dir.c_str(), 1);  // no client.conf of the user's
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  const int live = Socket(dir + "/live", true);
  Socket(dir + "/stale", false);
  struct Case {
    const char* server;  // PULSE_SERVER
    bool mayAnswer;
  } const cases[] = {
      {"/missing", false}, {"stale", false},        {"live", true},
      {"unix:live", true}, {"tcp:127.0.0.1", true}, {"live otherhost", true},
  };
  for (const Case& c : cases) {
    std::string server = c.server;
    if (server == "stale" || server == "live") server = dir + "/" + server;
    if (server == "unix:live") server = "unix:" + dir + "/live";
    if (server == "/missing") server = dir + "/missing";
    ::setenv("PULSE_SERVER", server.c_str(), 1);
    EXPECT_EQ(OutputProbe::ServerMayAnswer(), c.mayAnswer) << server;
  }
  // Without PULSE_SERVER: the runtime folder's pulse/native.
  ::unsetenv("PULSE_SERVER");
  ::unsetenv("PULSE_RUNTIME_PATH");
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_FALSE(OutputProbe::ServerMayAnswer());
  std::filesystem::create_directories(dir + "/pulse");
  const int runtime = Socket(dir + "/pulse/native", true);
  EXPECT_TRUE(OutputProbe::ServerMayAnswer());
  ::close(runtime);
  ::close(live);
  std::filesystem::remove_all(dir);
}

}  // namespace
