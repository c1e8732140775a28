// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>

#include "platform/vcl/TObject.h"

// A message-driven timer: OnTimer runs on the UI thread from the event loop, never inside
// another handler except where that handler runs a nested loop (a modal box).
class TTimer : public TObject {
 public:
  TTimer();
  ~TTimer() override;

  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);

  TNotifyEvent OnTimer;

  // Runs the handler as a tick would (tests and benchmarks drive time this way).
  void Fire();

 private:
  void sync();
  QTimer timer_;
  int interval_ = 1000;
  bool enabled_ = true;
};
