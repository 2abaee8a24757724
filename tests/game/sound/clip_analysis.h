// Rough measurements of a clip for tests and the clip report: where its
// energy sits in frequency, and how that moves over the clip.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>

#include "runtime/audio/AudioClip.h"

namespace game::test {

// Sign changes per second, halved: the pitch of a clean tone, and a measure
// of brightness for noise (it follows a low-pass filter's cutoff).
inline double zero_crossing_hz(std::span<const float> s) {
  if (s.size() < 2) return 0;
  size_t crossings = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  return double(crossings) / 2.0 / (double(s.size()) / rt::AudioClip::kSampleRate);
}

// The strongest frequency on a grid of 1/24 octave from 40 Hz to 16 kHz
// (Goertzel filters over the Hann-windowed clip).
inline double dominant_hz(std::span<const float> s) {
  if (s.empty()) return 0;
  const double n = double(s.size());
  double bestHz = 0, bestPower = -1;
  for (double hz = 40; hz <= 16000; hz *= std::pow(2.0, 1.0 / 24.0)) {
    double coeff = 2 * std::cos(2 * std::numbers::pi * hz / rt::AudioClip::kSampleRate);
    double a = 0, b = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / n);
      double next = double(s[i]) * window + coeff * a - b;
      b = a;
      a = next;
    }
    double power = a * a + b * b - coeff * a * b;
    if (power > bestPower) {
      bestPower = power;
      bestHz = hz;
    }
  }
  return bestHz;
}

// The part of a clip between two fractions of its length.
inline std::span<const float> portion(std::span<const float> s, double from, double to) {
  size_t a = size_t(double(s.size()) * from);
  size_t b = std::max(a, size_t(double(s.size()) * to));
  return s.subspan(a, b - a);
}

}  // namespace game::test
