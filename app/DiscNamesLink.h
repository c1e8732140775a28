// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "names/DiscNames.h"
#include "platform/drive/CdDrive.h"

class TAudioCD;

// Between the disc's names and the main window. At every poll it notices the disc that is in
// the drive, tells the lookup, and gives each track of the CD object its title: the looked-up
// name, else the disc's own (CD-Text, or a cue sheet's), else "Track" and the number, in the
// ANSI code page the window draws in. The media control reads the names in full Unicode.
//
// Contract: UI thread. The CD object and the reader outlive the link. The lookup may be
// attached late (it is loaded after the first paint) or never (--no-lookup); OnNamesChanged
// runs, from the event loop, whenever looked-up names arrive for the disc in the drive.
class DiscNamesLink {
 public:
  // The disc in the drive: its table and its own names; false without a disc.
  using DiscReader = std::function<bool(CdToc& toc, CdText& text)>;

  DiscNamesLink(TAudioCD& cd, DiscReader reader);
  ~DiscNamesLink();
  DiscNamesLink(const DiscNamesLink&) = delete;
  DiscNamesLink& operator=(const DiscNamesLink&) = delete;

  void Attach(std::unique_ptr<DiscNames> names);
  // After the CD object's poll, before the window draws.
  void Refresh();

  // Track n's (1-based) names in UTF-8; an empty text is not known.
  struct TrackNames {
    std::string title;
    std::string artist;
    std::string album;
    std::string albumArtist;
    int discNumber = 0;
    std::string artUrl;  // file:// URL of the front cover
  };
  TrackNames Track(int n) const;

  std::function<void()> OnNamesChanged;

 private:
  void Arrived(const DiscNamesInfo& info);
  void ApplyTitles();

  TAudioCD& cd_;
  DiscReader reader_;
  std::unique_ptr<DiscNames> names_;
  bool present_ = false;
  CdToc toc_;
  CdText text_;
  bool looked_ = false;
  DiscNamesInfo info_;
  std::vector<std::string> titles_;  // the tracks' titles in the code page
};
