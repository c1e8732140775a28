// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cdio/cdio.h>

#include <memory>
#include <string>

#include "platform/drive/CdioHandle.h"

// The libcdio calls the physical drive makes before it has a handle, and the look at a device
// node that tells why one cannot be opened. System() is the real library; tests give a script.
// Contract: every method may be called from any thread.
class CdioLibrary {
 public:
  enum class OpenError { None, NotFound, PermissionDenied, Busy, Unreadable };

  virtual ~CdioLibrary() = default;

  // cdio_get_default_device: the system's first CD drive, or empty when it has none.
  virtual std::string DefaultDevice() = 0;
  // cdio_open. For a drive, why it failed comes from opening the node as libcdio does.
  virtual std::unique_ptr<CdioHandle> Open(const std::string& source, driver_id_t driver,
                                           OpenError& error) = 0;
  // cdio_close_tray.
  virtual int CloseTray(const std::string& source, driver_id_t driver) = 0;
  // The name of the group that owns a device node (the one that grants access), or empty.
  virtual std::string GroupOf(const std::string& path) = 0;

  // The driver for a source: a drive for device nodes (and paths that do not exist yet),
  // cdrdao, Nero or BIN/CUE for the images libcdio reads itself. False for anything else.
  static bool DriverFor(const std::string& source, driver_id_t& driver);

  // The real library, in the drive module (CdioModule.cpp): loaded on first use, so that a
  // program playing a cue sheet never loads libcdio. Without the module, a library that
  // finds no drive and opens nothing (and says why once on stderr).
  static CdioLibrary& System();
};
