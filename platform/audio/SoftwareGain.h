// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Per-channel volume for outputs without a mixer of their own: words 0..65535 scale the
// samples linearly, 65535 leaves them untouched. Words read back exactly as set.
// Contract: Set and Get from any thread; Apply from the writing thread.
class SoftwareGain {
 public:
  void Set(std::uint16_t left, std::uint16_t right);
  void Get(std::uint16_t& left, std::uint16_t& right) const;
  // Scales frames interleaved left/right in place.
  void Apply(std::int16_t* samples, std::size_t frames) const;

 private:
  // Left word in the low half, right in the high half: one atomic, so a pair is never torn.
  std::atomic<std::uint32_t> words_{0xFFFFFFFFu};
};
