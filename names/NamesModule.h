// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "names/DiscNames.h"

class QObject;

// The lookup over the network lives in a module of its own (RuntimeModule): Qt Network,
// libdiscid and all they pull in are loaded only when the names are first wanted, after the
// window's first paint. Contract: UI thread (the object made lives on it).
class NamesModule {
 public:
  static constexpr const char* kFile = "libvelmora-names.so";

  // The lookup, configured from the environment (NamesConfig::FromEnvironment); null with the
  // reason in error when the module cannot be loaded.
  static std::unique_ptr<DiscNames> Make(std::string& error);

  // As Make, with the module loaded on a worker thread, so that the UI thread never waits for
  // the libraries to load: done runs later on the UI thread (context's, by the contract) with
  // the lookup (or null and the reason), unless context is destroyed first.
  using Done = std::function<void(std::unique_ptr<DiscNames> names, const std::string& error)>;
  static void MakeInBackground(QObject* context, Done done);
};
