#pragma once

#include <memory>
#include <string>

#include "names/DiscNames.h"

// The lookup over the network lives in a module of its own (RuntimeModule): Qt Network,
// libdiscid and all they pull in are loaded only when the names are first wanted, after the
// window's first paint. Contract: UI thread (the object made lives on it).
class NamesModule {
 public:
  static constexpr const char* kFile = "libvelmora-names.so";

  // The lookup, configured from the environment (NamesConfig::FromEnvironment); null with the
  // reason in error when the module cannot be loaded.
  static std::unique_ptr<DiscNames> Make(std::string& error);
};
