// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/SoftwareGain.h"

namespace {

// Scale in 1/65536 steps; 65535 maps to exactly 65536 (unity).
std::int64_t Factor(std::uint16_t word) {
  // The shift adds one for words of 32768 and up and nothing below, so 0 stays 0 and 65535 becomes
  // 65536.
  return word + (word >> 15);
}

std::int16_t Scale(std::int16_t sample, std::int64_t factor) {
  // Adding 32768, half a step, rounds to the nearest value. Sample 1000 with factor 32769 gives
  // 32801768 >> 16 = 500. A factor of at most 65536 keeps the result within 16 bits.
  return static_cast<std::int16_t>((sample * factor + 32768) >> 16);
}

}  // namespace

void SoftwareGain::Set(std::uint16_t left, std::uint16_t right) {
  words_.store(static_cast<std::uint32_t>(left) | (static_cast<std::uint32_t>(right) << 16));
}

void SoftwareGain::Get(std::uint16_t& left, std::uint16_t& right) const {
  const std::uint32_t w = words_.load();
  left = static_cast<std::uint16_t>(w & 0xFFFF);
  right = static_cast<std::uint16_t>(w >> 16);
}

void SoftwareGain::Apply(std::int16_t* samples, std::size_t frames) const {
  // One load serves the whole buffer, so a Set made during the loop is heard from the next Apply
  // on.
  const std::uint32_t w = words_.load();
  if (w == 0xFFFFFFFFu) return;
  const std::int64_t left = Factor(static_cast<std::uint16_t>(w & 0xFFFF));
  const std::int64_t right = Factor(static_cast<std::uint16_t>(w >> 16));
  for (std::size_t i = 0; i < frames; ++i) {
    samples[2 * i] = Scale(samples[2 * i], left);
    samples[2 * i + 1] = Scale(samples[2 * i + 1], right);
  }
}
