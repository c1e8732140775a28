// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/DeemphasisFilter.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;
constexpr float kPole = static_cast<float>(-DeemphasisFilter::kA1);
// Two 16-bit uniforms of one 32-bit draw, summed: triangular over (-1, 1) LSB.
constexpr float kDitherScale = 1.0f / 65536.0f;
constexpr float kDitherOffset = 65535.0f / 65536.0f;

std::uint32_t XorShift(std::uint32_t r) {
  r ^= r << 13;
  r ^= r >> 17;
  r ^= r << 5;
  return r;
}

std::int16_t Requantise(float value) {
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(value), -32768.0f, 32767.0f));
}

#define VELMORA_AVX2 __attribute__((target("avx2,fma"), always_inline)) inline

// The recursion within one vector from a zero state: by one frame, then by two.
VELMORA_AVX2 __m256 Scan(__m256 v, __m256 p1, __m256 p2) {
  const __m256i byFrame = _mm256_setr_epi32(6, 7, 0, 1, 2, 3, 4, 5);
  const __m256 t = _mm256_fmadd_ps(
      p1, _mm256_blend_ps(_mm256_permutevar8x32_ps(v, byFrame), _mm256_setzero_ps(), 0x03), v);
  return _mm256_fmadd_ps(p2, _mm256_permute2f128_ps(t, t, 0x08), t);
}

// y[n] = p y[n-1] + v[n] with v[n] = b0 x[n] + b1 x[n-1], four frames (eight lanes, left and
// right alternating) to a vector and two vectors at a time. Within a vector the recursion is a
// scan (shift by one frame, then by two); across vectors only the last frame carries over,
// times the powers of p, so the loop-carried chain is one permute and one multiply-add per
// eight frames rather than one per frame.
__attribute__((target("avx2,fma"))) void Blocks(std::int16_t* s, std::size_t blocks, float* x1,
                                                float* y1, const float* dither) {
  const float p = kPole, p2 = p * p, p3 = p2 * p, p4 = p2 * p2;
  const __m256 b0 = _mm256_set1_ps(static_cast<float>(DeemphasisFilter::kB0));
  const __m256 b1 = _mm256_set1_ps(static_cast<float>(DeemphasisFilter::kB1));
  const __m256 pp1 = _mm256_set1_ps(p);
  const __m256 pp2 = _mm256_set1_ps(p2);
  const __m256 powers = _mm256_setr_ps(p, p, p2, p2, p3, p3, p4, p4);
  const __m256 powers4 = _mm256_mul_ps(powers, _mm256_set1_ps(p4));
  const __m256i byFrame = _mm256_setr_epi32(6, 7, 0, 1, 2, 3, 4, 5);
  const __m256i lastFrame = _mm256_setr_epi32(6, 7, 6, 7, 6, 7, 6, 7);
  __m256 xLast = _mm256_setr_ps(x1[0], x1[1], 0, 0, 0, 0, 0, 0);  // lanes 0 and 1
  __m256 yLast = _mm256_setr_ps(0, 0, 0, 0, 0, 0, y1[0], y1[1]);  // lanes 6 and 7
  for (std::size_t k = 0; k < blocks; ++k, s += 16, dither += 16) {
    const __m256 xa = _mm256_cvtepi32_ps(
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
    const __m256 xb = _mm256_cvtepi32_ps(
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 8))));
    const __m256 pa = _mm256_permutevar8x32_ps(xa, byFrame);
    const __m256 pb = _mm256_permutevar8x32_ps(xb, byFrame);
    const __m256 va = _mm256_fmadd_ps(b1, _mm256_blend_ps(pa, xLast, 0x03), _mm256_mul_ps(b0, xa));
    const __m256 vb = _mm256_fmadd_ps(b1, _mm256_blend_ps(pb, pa, 0x03), _mm256_mul_ps(b0, xb));
    xLast = pb;
    const __m256 ta = Scan(va, pp1, pp2);
    const __m256 tb =
        _mm256_fmadd_ps(powers, _mm256_permutevar8x32_ps(ta, lastFrame), Scan(vb, pp1, pp2));
    const __m256 carry = _mm256_permutevar8x32_ps(yLast, lastFrame);
    const __m256 ya = _mm256_fmadd_ps(powers, carry, ta);
    const __m256 yb = _mm256_fmadd_ps(powers4, carry, tb);
    yLast = yb;
    const __m256i oa = _mm256_cvtps_epi32(_mm256_add_ps(ya, _mm256_loadu_ps(dither)));
    const __m256i ob = _mm256_cvtps_epi32(_mm256_add_ps(yb, _mm256_loadu_ps(dither + 8)));
    // packs works within each 128-bit half: put the quarters back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(oa, ob), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s), packed);
  }
  alignas(32) float lanes[8];
  _mm256_store_ps(lanes, xLast);
  x1[0] = lanes[0];
  x1[1] = lanes[1];
  _mm256_store_ps(lanes, yLast);
  y1[0] = lanes[6];
  y1[1] = lanes[7];
}

// The dither, drawn once: a table read from a start that jumps to a random place each time
// the reading reaches its end, so it never repeats with a period, costs one load a vector.
const float* DitherTable() {
  static const std::vector<float> table = [] {
    std::vector<float> values(DeemphasisFilter::kDitherTable);
    std::uint32_t r = 0x2545F491u;
    for (float& v : values) {
      r = XorShift(r);
      v = static_cast<float>((r & 0xFFFFu) + (r >> 16)) * kDitherScale - kDitherOffset;
    }
    return values;
  }();
  return table.data();
}

#undef VELMORA_AVX2

}  // namespace

DeemphasisFilter::DeemphasisFilter(Path path)
    : avx2_(path == Path::Best && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")),
      dither_(DitherTable()) {}

double DeemphasisFilter::ResponseDb(double hz) {
  const std::complex<double> z = std::polar(1.0, -2 * kPi * hz / kRate);
  return 20 * std::log10(std::abs((kB0 + kB1 * z) / (1.0 + kA1 * z)));
}

double DeemphasisFilter::AnalogueDb(double hz) {
  const double w = 2 * kPi * hz;
  return 10 * std::log10((1 + std::pow(w * 15e-6, 2)) / (1 + std::pow(w * 50e-6, 2)));
}

void DeemphasisFilter::Prime(const std::int16_t* history, std::size_t frames,
                             const std::int16_t* next) {
  frames = std::min(frames, kMemoryFrames);
  const std::int16_t* first = frames > 0 ? history : next;
  for (int c = 0; c < 2; ++c) x1_[c] = y1_[c] = first[c];
  for (std::size_t i = 1; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const float x = history[2 * i + c];
      y1_[c] = static_cast<float>(kB0) * x + static_cast<float>(kB1) * x1_[c] + kPole * y1_[c];
      x1_[c] = x;
    }
  }
}

void DeemphasisFilter::Advance(std::size_t samples) {
  at_ += samples;
  if (at_ < kDitherTable) return;
  jump_ = XorShift(jump_);
  at_ = jump_ % kDitherTable;
}

void DeemphasisFilter::ProcessScalar(std::int16_t* samples, std::size_t frames) {
  for (std::size_t i = 0; i < 2 * frames; i += 2) {
    for (int c = 0; c < 2; ++c) {
      const float x = samples[i + c];
      const float y =
          static_cast<float>(kB0) * x + static_cast<float>(kB1) * x1_[c] + kPole * y1_[c];
      x1_[c] = x;
      y1_[c] = y;
      samples[i + c] = Requantise(y + dither_[at_]);
      Advance(1);
    }
  }
}

void DeemphasisFilter::ProcessAvx2(std::int16_t* samples, std::size_t frames) {
  // Runs of blocks that end inside the table, and the frames across its end one by one: the
  // dither is the very sequence the scalar path takes.
  while (frames >= 8) {
    const std::size_t blocks = std::min(frames / 8, (kDitherTable - at_) / 16);
    if (blocks == 0) {
      const std::size_t across = std::min(frames, (kDitherTable - at_ + 1) / 2);
      ProcessScalar(samples, across);
      samples += 2 * across;
      frames -= across;
      continue;
    }
    Blocks(samples, blocks, x1_, y1_, dither_ + at_);
    samples += 16 * blocks;
    frames -= 8 * blocks;
    Advance(16 * blocks);
  }
  ProcessScalar(samples, frames);
}

void DeemphasisFilter::Process(std::int16_t* samples, std::size_t frames) {
  if (avx2_) {
    ProcessAvx2(samples, frames);
  } else {
    ProcessScalar(samples, frames);
  }
}
