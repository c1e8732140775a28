// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vcl/TTimer.h"

#include "platform/vcl/TApplication.h"

// Runs a coarse QTimer only while the timer is enabled and its interval is positive, and hands
// each tick to OnTimer through HandlerGuard.
TTimer::TTimer() {
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
  sync();
}

TTimer::~TTimer() {
  timer_.stop();
}

void TTimer::SetInterval(int ms) {
  interval_ = ms;
  sync();
}

void TTimer::SetEnabled(bool on) {
  enabled_ = on;
  sync();
}

void TTimer::Fire() {
  if (!OnTimer) return;
  HandlerGuard([this] { OnTimer(this); });
}

// Starting a running QTimer restarts its current interval, so repeating a setter delays the next
// tick.
void TTimer::sync() {
  if (enabled_ && interval_ > 0)
    timer_.start(interval_);
  else
    timer_.stop();
}
