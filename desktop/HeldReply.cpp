// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/HeldReply.h"

HeldReply::HeldReply(const QDBusContext& call) {
  if (!call.calledFromDBus()) return;
  // Keeps Qt from answering with the slot's return value, which leaves the reply to Send.
  call.setDelayedReply(true);
  connection_ = call.connection();
  reply_ = call.message().createReply();
  held_ = true;
}

HeldReply::~HeldReply() {
  Send();
}

void HeldReply::Send(const QVariantList& values) {
  if (!held_) return;
  // Cleared first, so the destructor cannot answer a second time.
  held_ = false;
  reply_.setArguments(values);
  connection_.send(reply_);
}
