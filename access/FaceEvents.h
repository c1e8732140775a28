// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "access/FaceAccess.h"
#include "access/FaceEventSink.h"

// Which changes of the face an assistive technology hears of, so that a playing disc does not
// chatter: the focus as it moves; the title when the track changes; the toggles when they flip;
// the focused slider's value (the position bar at most once a second, as it moves by itself
// while playing). Nothing else: an unfocused position bar, the time and the state are read
// when asked for. No widgets.
//
// Contract: UI thread only. Changed runs after every poll of the drive and every command;
// it compares the face with what it saw last. Forget makes the next Changed take the face as
// it is, without events (while no assistive technology listens nothing is compared).
class FaceEvents {
 public:
  static constexpr std::int64_t kPositionIntervalMs = 1000;

  FaceEvents(const FaceAccess& face, FaceEventSink& sink, std::function<std::int64_t()> nowMs)
      : face_(face), sink_(sink), nowMs_(std::move(nowMs)) {}

  void FocusMoved(std::optional<FaceControl> focused);
  void Changed(std::optional<FaceControl> focused);
  void Forget() { primed_ = false; }

 private:
  void take();

  const FaceAccess& face_;
  FaceEventSink& sink_;
  std::function<std::int64_t()> nowMs_;
  bool primed_ = false;
  std::string title_;
  bool shuffle_ = false;
  bool repeat_ = false;
  int position_ = 0;
  int volume_ = 0;
  std::optional<std::int64_t> positionSentMs_;
};
