// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

#include "desktop/LaunchRequest.h"

class TForm1;

// A later launch of the program reached this player (LaunchReceiver's handler). The drive or
// image it names is switched to at once, so that an error goes back to the launch; then the
// window comes to the front and PLAY starts the disc once the call has been answered (a
// failing play command opens a box). While the player shows a box or modal window, the launch
// is refused with a text that says so, as a key press would do nothing then.
//
// Contract: UI thread; the window outlives the deferred part.
class LaunchHandOver {
 public:
  static constexpr const char* kBusy =
      "the running player is showing a message or a dialog; close it and try again";

  // The text for the launch to show, or an empty one. answerNow (LaunchReceiver::AnswerNow)
  // runs if a box opens before the switch is done.
  static QString Take(TForm1& form, const LaunchRequest& request,
                      const std::function<void()>& answerNow = {});
};
