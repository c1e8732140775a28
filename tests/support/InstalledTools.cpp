// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/InstalledTools.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

// Reads the environment and file system afresh on each call to tell whether a program can be run
// and whether its absence counts as a failure.
bool InstalledTools::UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && (std::string(ci) == "true" || std::string(ci) == "1");
}

bool InstalledTools::OnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  const std::string all(path);
  // With <=, a trailing colon yields a last empty entry, meaning the current directory: "/bin:"
  // gives "/bin", then ".".
  for (std::size_t from = 0; from <= all.size();) {
    const std::size_t to = std::min(all.find(':', from), all.size());
    const std::string dir = to > from ? all.substr(from, to - from) : ".";
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}
