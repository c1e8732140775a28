// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// Undoes the pre-emphasis some CDs were mastered with (IEC 60908: the 50/15 us treble shelf,
// -10.5 dB at the top). A first-order shelf at 44.1 kHz with unity gain at DC, fitted to the
// analogue curve (tools/deemphasis/fit.py): within 0.04 dB of it from 20 Hz to 16 kHz and
// 0.2 dB to 20 kHz. Its impulse response is positive throughout, so it never raises a peak:
// nothing clips. The result is requantised to 16 bits with TPDF dither of +-1 LSB from a
// fixed seed: the same input gets the same dither, however it is cut into calls.
//
// Interleaved stereo 16-bit frames, filtered in place. Uses AVX2 and FMA where the processor
// has them; Path::Scalar gives the same response without (and for tests).
// Contract: not thread-safe; one owner.
class DeemphasisFilter {
 public:
  static constexpr double kB0 = 0.46197431465982858;
  static constexpr double kB1 = -0.093083822115823722;
  static constexpr double kA1 = -0.63110950745599514;
  // Frames of input before which the state is the same to well below one LSB (|a1|^64 < 1e-12).
  static constexpr std::size_t kMemoryFrames = 64;
  // The dither table's length (values of +-1 LSB, triangular).
  static constexpr std::size_t kDitherTable = 8192;

  enum class Path { Best, Scalar };

  explicit DeemphasisFilter(Path path = Path::Best);

  // The filter's gain at a frequency and the analogue curve's, in dB.
  static double ResponseDb(double hz);
  static double AnalogueDb(double hz);

  // Sets the state as if the filter had run on the frames before `next`: `history` holds up to
  // kMemoryFrames of them, oldest first. With none (a start, a seek), as if `next` had always
  // been there, so the output starts on the input's level without a step.
  void Prime(const std::int16_t* history, std::size_t frames, const std::int16_t* next);
  // Filters frames, going on from the state.
  void Process(std::int16_t* samples, std::size_t frames);

 private:
  void ProcessScalar(std::int16_t* samples, std::size_t frames);
  void ProcessAvx2(std::int16_t* samples, std::size_t frames);
  // Moves the dither on by samples; at the table's end, to a random place in it.
  void Advance(std::size_t samples);

  bool avx2_;
  const float* dither_;               // kDitherTable values
  float x1_[2] = {0, 0};              // the last input frame
  float y1_[2] = {0, 0};              // the last output frame, before requantising
  std::size_t at_ = 0;                // where in the table the next sample's dither is
  std::uint32_t jump_ = 0x9E3779B9u;  // chooses where the reading starts again
};
