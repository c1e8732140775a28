// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/drive/CdioLibrary.h"

// A drive behind a scripted libcdio: the test puts discs in, takes them out, opens the tray,
// makes the drive slow, busy or forbidden, and the handles answer as libcdio's would. As in
// libcdio, a handle reads the disc's table once, when it opens.
class ScriptedCdio : public CdioLibrary {
 public:
  struct Disc {
    CdToc toc;
    CdText text;
    int salt = 0;                    // what sets its samples apart from another disc's
    std::set<int> badSectors;        // read errors, however often tried
    std::set<int> qPreEmphasis;      // tracks whose Q sub-channel says pre-emphasis
    bool refusesSubchannel = false;  // the drive refuses the read with the Q sub-channel
    int subchannelLag = 0;           // sectors the Q read lags behind the sector asked for
  };

  // The samples of a sector of disc as the drive reads it.
  static void Samples(const Disc& disc, int sector, std::int16_t* out);

  // The script. Each of these may run while the drive works on another thread.
  void Insert(Disc disc);  // with the tray shut: the media-changed flag goes up
  void Remove();
  void SetTrayOpen(bool open);
  void SetDelay(std::chrono::milliseconds delay) { delayMs_ = static_cast<int>(delay.count()); }
  void SetCanTellChanges(bool can);
  void SetOpenError(OpenError error);
  void SetDefaultDevice(std::string device);

  // What the drive was asked.
  std::vector<int> Speeds();
  int Opens() const { return opens_; }
  int RawReadsOf(int sector);
  int SubchannelReads() const { return subchannelReads_; }
  int Ejects() const { return ejects_; }

  // CdioLibrary
  std::string DefaultDevice() override;
  std::unique_ptr<CdioHandle> Open(const std::string& source, driver_id_t driver,
                                   OpenError& error) override;
  int CloseTray(const std::string& source, driver_id_t driver) override;
  std::string GroupOf(const std::string& path) override;

 private:
  friend class ScriptedHandle;
  void Wait() const;

  std::mutex mutex_;
  std::optional<Disc> disc_;
  bool trayOpen_ = false;
  bool changed_ = false;
  bool canTell_ = true;
  OpenError openError_ = OpenError::None;
  std::string defaultDevice_ = "/dev/sr0";
  std::vector<int> speeds_;
  std::vector<int> rawReads_;
  std::atomic<int> delayMs_{0};
  std::atomic<int> opens_{0};
  std::atomic<int> ejects_{0};
  std::atomic<int> subchannelReads_{0};
};
