// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/SingleInstance.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QThread>

namespace {

// The first player claims the name before its window exists and exports its objects a moment
// later; a launch in between waits for them this long.
constexpr int kAttempts = 50;
// With 50 attempts this bounds the pauses at about 5 seconds in all; time spent inside the calls
// comes on top.
constexpr int kAttemptPauseMs = 100;
// Bounds one blocking HandOff call. A timeout is not among the transient errors below, so a player
// that hangs costs this wait once, not once per attempt.
constexpr int kCallTimeoutMs = 5000;

// DontQueueService makes a taken name fail at once instead of leaving this process in line for it.
// An error from the bus counts as not claimed.
bool claim(const QDBusConnection& bus, const QString& name) {
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

}  // namespace

SingleInstance::Outcome SingleInstance::Start(const QDBusConnection& bus, bool newInstance,
                                              const LaunchRequest& request) {
  Outcome out;
  // claim dereferences bus.interface(), so this check has to come first. The outcome keeps its
  // default role, NoBus.
  if (!bus.isConnected() || !bus.interface()) {
    out.message = QStringLiteral("no D-Bus session bus; running without media control");
    return out;
  }
  const QString name = QString::fromLatin1(kBusName);
  // The process ID keeps names of players running side by side apart: process 4242 asks for
  // kBusName followed by ".instance4242".
  const QString another = name + QStringLiteral(".instance%1").arg(getpid());
  auto beside = [&](const QString& why) {
    out.role = claim(bus, another) ? Role::Another : Role::NoBus;
    out.busName = out.role == Role::Another ? another : QString();
    out.message = why;
    return out;
  };
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Claimed anew in each round, because the holder may have quit since the last one; this launch
    // then becomes the first player.
    if (claim(bus, name)) {
      out.role = Role::First;
      out.busName = name;
      return out;
    }
    // Tested only after the claim failed, so a launch asking for a new instance still becomes
    // First when no player holds the name.
    if (newInstance) return beside({});
    QDBusMessage call = QDBusMessage::createMethodCall(name, QString::fromLatin1(kLaunchPath),
                                                       QString::fromLatin1(kLaunchInterface),
                                                       QStringLiteral("HandOff"));
    call << request.disc << request.device << request.play;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
      out.role = Role::HandedOff;
      out.message = reply.arguments().value(0).toString();
      return out;
    }
    const QString error = reply.errorName();
    // Still starting (no objects yet), or just gone (the name is free again): try once more.
    const bool transient = error == QDBusError::errorString(QDBusError::UnknownObject) ||
                           error == QDBusError::errorString(QDBusError::UnknownInterface) ||
                           error == QDBusError::errorString(QDBusError::UnknownMethod) ||
                           error == QDBusError::errorString(QDBusError::ServiceUnknown);
    if (!transient)
      return beside(QStringLiteral("the running player does not answer (%1); starting another")
                        .arg(reply.errorMessage()));
    QThread::msleep(kAttemptPauseMs);
  }
  return beside(QStringLiteral("the running player does not answer; starting another"));
}
