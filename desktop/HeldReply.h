// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QVariantList>

// The reply to the bus call under way, held back so that it can go out before the call's work
// is done: when the player is about to wait on a box, the caller is answered first and does not
// wait for the user.
//
// Contract: UI thread; made inside the slot that answers the call. Nothing is held when the
// slot was not called over the bus.
class HeldReply {
 public:
  explicit HeldReply(const QDBusContext& call);
  ~HeldReply();
  HeldReply(const HeldReply&) = delete;
  HeldReply& operator=(const HeldReply&) = delete;

  // Sends the reply with these values, once; later calls do nothing. The destructor sends it
  // without values when nothing did.
  void Send(const QVariantList& values = {});

 private:
  QDBusConnection connection_{QString()};
  QDBusMessage reply_;
  bool held_ = false;
};
