// SPDX-License-Identifier: GPL-3.0-or-later
// CdioLibrary's static members, over the drive module (libvelmora-cdio.so, SystemCdioLibrary).
#include <cstdio>
#include <mutex>

#include "platform/drive/CdioLibrary.h"
#include "platform/module/RuntimeModule.h"

namespace {

// Reaches the libcdio code through two functions looked up by name in a module loaded at run time.
// DriverFor asks for its function on every call, while System settles once on either the module's
// library or a substitute that opens nothing. When a lookup fails, both report it through the same
// one-time message.
constexpr const char* kFile = "libvelmora-cdio.so";

// DriverFor and System may fail on different threads; the first reason is printed and later ones
// are dropped.
void SayMissingOnce(const std::string& why) {
  static std::once_flag once;
  std::call_once(once,
                 [&] { std::fprintf(stderr, "velmora: no CD drive support: %s\n", why.c_str()); });
}

// What stands in when the module cannot be loaded: no drive, no image libcdio reads.
class MissingCdioLibrary : public CdioLibrary {
 public:
  std::string DefaultDevice() override { return {}; }
  std::unique_ptr<CdioHandle> Open(const std::string&, driver_id_t, OpenError& error) override {
    error = OpenError::Unreadable;
    return nullptr;
  }
  int CloseTray(const std::string&, driver_id_t) override { return DRIVER_OP_UNSUPPORTED; }
  std::string GroupOf(const std::string&) override { return {}; }
};

}  // namespace

bool CdioLibrary::DriverFor(const std::string& source, driver_id_t& driver) {
  using DriverForFn = bool (*)(const std::string&, driver_id_t&);
  std::string why;
  const auto driverFor =
      RuntimeModule::Function<DriverForFn>(kFile, "velmora_cdio_driver_for", why);
  if (!driverFor) {
    SayMissingOnce(why);
    // driver is left as the caller set it, so it means something only after true.
    return false;
  }
  return driverFor(source, driver);
}

CdioLibrary& CdioLibrary::System() {
  // Runs on the first call while other threads wait for the result. The choice then stands until
  // the program ends: a failed load is not tried again here.
  static CdioLibrary* library = []() -> CdioLibrary* {
    using LibraryFn = CdioLibrary* (*)();
    std::string why;
    const auto get = RuntimeModule::Function<LibraryFn>(kFile, "velmora_cdio_library", why);
    if (get) return get();
    SayMissingOnce(why);
    // Static, so that the reference handed out stays valid after this function returns.
    static MissingCdioLibrary missing;
    return &missing;
  }();
  return *library;
}
