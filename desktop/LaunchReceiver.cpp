// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/LaunchReceiver.h"

#include <QDBusError>

#include "desktop/SingleInstance.h"

LaunchReceiver::LaunchReceiver(const QDBusConnection& bus, Handler handler)
    : bus_(bus), handler_(std::move(handler)) {}

LaunchReceiver::~LaunchReceiver() {
  if (registered_) bus_.unregisterObject(QString::fromLatin1(SingleInstance::kLaunchPath));
}

bool LaunchReceiver::Register(QString& error) {
  // Of the slots only HandOff is marked scriptable, so AnswerNow cannot be called over the bus.
  registered_ = bus_.registerObject(QString::fromLatin1(SingleInstance::kLaunchPath), this,
                                    QDBusConnection::ExportScriptableSlots);
  if (!registered_) error = bus_.lastError().message();
  return registered_;
}

QString LaunchReceiver::HandOff(const QString& disc, const QString& device, bool play) {
  LaunchRequest request;
  request.disc = disc;
  request.device = device;
  request.play = play;
  HeldReply reply(*this);
  // Restored after the handler, so AnswerNow reaches the innermost hand-over and then the outer
  // one again.
  HeldReply* const outer = held_;  // a hand-over that reached us inside a box of another
  held_ = &reply;
  const QString error = handler_ ? handler_(request) : QString();
  held_ = outer;
  // Does nothing if AnswerNow has already replied: the launch then got an empty text, and this
  // error reaches only a direct C++ caller.
  reply.Send({error});
  return error;
}

void LaunchReceiver::AnswerNow() {
  if (held_) held_->Send({QString()});
}
