// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DiscNamesLink.h"

#include <QUrl>

#include "cd/TAudioCD.h"
#include "platform/vcl/AnsiCodePage.h"

namespace {

// The first text that is not empty.
const std::string& First(const std::string& a, const std::string& b) {
  // Returns a reference to one of its arguments, so a temporary passed in lives only to the end of
  // the caller's statement. Track copies the result into a string within that statement.
  return a.empty() ? b : a;
}

}  // namespace

DiscNamesLink::DiscNamesLink(TAudioCD& cd, DiscReader reader)
    : cd_(cd), reader_(std::move(reader)) {}

DiscNamesLink::~DiscNamesLink() {
  // The callback holds this link. titles_ and info_ are destroyed before names_, so a call made
  // while the lookup goes would write to dead members.
  if (names_) names_->OnNames = nullptr;
}

void DiscNamesLink::Attach(std::unique_ptr<DiscNames> names) {
  names_ = std::move(names);
  if (!names_) return;
  names_->OnNames = [this](const DiscNamesInfo& info) { Arrived(info); };
  // Refresh tells the lookup only about changes, so a lookup attached late has to be told here of
  // a disc already found.
  if (present_) names_->DiscChanged(toc_);
}

void DiscNamesLink::Refresh() {
  if (!reader_) return;
  CdToc toc;
  CdText text;
  const bool present = cd_.mediaPresent && reader_(toc, text);
  // A reader that fails may have filled part of the table. It is emptied so that "no disc"
  // compares equal from poll to poll.
  if (!present) toc = CdToc();
  // A disc counts as new only by presence or table. Names are dropped with the old disc, and
  // clearing titles_ makes ApplyTitles work them out again even if the track count is the same.
  if (present != present_ || toc != toc_) {
    present_ = present;
    toc_ = toc;
    text_ = present ? text : CdText();
    looked_ = false;
    info_ = DiscNamesInfo();
    titles_.clear();
    if (names_) names_->DiscChanged(toc_);
  }
  ApplyTitles();
}

void DiscNamesLink::Arrived(const DiscNamesInfo& info) {
  // An answer that comes after the disc was taken out is dropped.
  if (!present_) return;
  looked_ = true;
  info_ = info;
  titles_.clear();
  ApplyTitles();
  if (OnNamesChanged) OnNamesChanged();
}

void DiscNamesLink::ApplyTitles() {
  // Worked out once per change of names; every poll only puts them back where the CD object
  // has just read its table again.
  if (titles_.size() != cd_.tracks.size()) {
    titles_.clear();
    for (std::size_t i = 0; i < cd_.tracks.size(); ++i) {
      const TrackNames names = Track(static_cast<int>(i) + 1);
      // A third track without any name becomes "Track3", with no space.
      titles_.push_back(names.title.empty() ? "Track" + std::to_string(i + 1)
                                            : AnsiCodePage::FromUtf8(names.title));
    }
  }
  for (std::size_t i = 0; i < cd_.tracks.size(); ++i)
    if (cd_.tracks[i]->title != titles_[i]) cd_.tracks[i]->title = titles_[i];
}

DiscNamesLink::TrackNames DiscNamesLink::Track(int n) const {
  TrackNames t;
  if (!present_ || n < 1) return t;
  const auto i = static_cast<std::size_t>(n - 1);
  static const DiscNamesInfo::Track kNone;
  static const CdText::Track kNoText;
  // The static empty entries let both references bind without a copy when a list is shorter than
  // the disc or no lookup has answered.
  const DiscNamesInfo::Track& looked = looked_ && i < info_.tracks.size() ? info_.tracks[i] : kNone;
  const CdText::Track& own = i < text_.tracks.size() ? text_.tracks[i] : kNoText;
  t.title = First(looked.title, own.title);
  t.album = First(looked_ ? info_.album : std::string(), text_.title);
  t.albumArtist = First(looked_ ? info_.albumArtist : std::string(), text_.performer);
  // The track's own performer goes before the album artist, which has already fallen back from the
  // looked-up one to the disc's.
  t.artist = First(looked.artist, First(own.performer, t.albumArtist));
  t.discNumber = looked_ ? info_.discNumber : 0;
  if (looked_ && !info_.coverFile.empty())
    t.artUrl =
        QUrl::fromLocalFile(QString::fromStdString(info_.coverFile)).toString().toStdString();
  return t;
}
