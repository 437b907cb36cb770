#include "demo/frame_params.h"

#include <cmath>
#include <utility>

namespace demo {

namespace {

double wave(float t, double k) {
  return std::cos(double{t} / k);
}

std::uint8_t level(float t, double k) {
  return static_cast<std::uint8_t>(31.0 - 31.0 * wave(t, k));
}

std::int16_t limit(float t, double k) {
  return static_cast<std::int16_t>(64.0 - 50.0 * wave(t, k));
}

}  // namespace

// The twelve colour divisors are the primes from 43 to 97, each used once.
FrameParams compute_frame_params(float t) {
  FrameParams p{};
  p.top_left = {level(t, 53), level(t, 43), level(t, 73)};
  p.top_right = {level(t, 71), level(t, 83), level(t, 61)};
  p.bottom_left = {level(t, 89), level(t, 59), level(t, 97)};
  p.bottom_right = {level(t, 67), level(t, 79), level(t, 47)};
  p.band_low = limit(t, 55);
  p.band_high = limit(t, 91);
  if (p.band_low > p.band_high) {
    std::swap(p.band_low, p.band_high);
  }
  p.blur_x = static_cast<std::uint16_t>(128.0 - 127.0 * wave(t, 94));
  p.blur_y = static_cast<std::uint16_t>(68.0 - 67.0 * wave(t, 113));
  return p;
}

}  // namespace demo
