// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusError>
#include <QString>
#include <functional>

#include "desktop/MediaControlLink.h"
#include "desktop/MprisValues.h"

// What the MPRIS adaptors reach of the object they are exported on (MprisService): the window's
// link, one look at it, the announcements, and the call under way. The adaptors know this
// interface only; the service knows them.
//
// Contract: UI thread; the host outlives its adaptors (it is their parent).
class MprisHost {
 public:
  virtual ~MprisHost() = default;

  virtual MediaControlLink& Link() const = 0;
  virtual MprisValues::Snapshot Look() const = 0;
  virtual const QString& DesktopEntry() const = 0;

  // Publishes every change since the last call.
  virtual void Publish() = 0;
  // A seek made over the bus: Seeked at once, and the jump is not reported again.
  virtual void Seeked(qlonglong positionUs) = 0;

  // Runs a command that came over the bus (a method, or a property's write) and publishes what
  // it changed. While the player shows a box or modal window the command is refused with an
  // error and nothing runs; a command that opens one is answered as it opens. Commands do not
  // nest: one run inside another just runs.
  virtual void Command(const std::function<void()>& work) = 0;

  // Answers the call under way with an error instead of its reply (nothing when the adaptor
  // was not called over the bus).
  virtual void Refuse(QDBusError::ErrorType type, const QString& text) = 0;
  virtual void Refuse(const QString& name, const QString& text) = 0;
};
