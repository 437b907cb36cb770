#include "demo/frame_params.h"

#include <cmath>
#include <utility>

#include "demo/cosine.h"

namespace demo {

namespace {

// How near a whole number a value must come before its truncation is taken
// again with the correctly rounded cosine. C libraries' cosines differ by a
// unit in the last place (the 387's fcos by up to about 2e-14 for the
// largest arguments), which moves a value by less than 127 times that.
constexpr double within_reach = 1e-11;

// base - amplitude * cos(t / k), truncated toward zero. The last bits of the
// cosine decide the truncation only where the value lies within a hair of a
// whole number; there the correctly rounded cosine decides, so that every
// edition draws the same frames whatever its C library.
int wave(float t, double k, double base, double amplitude, Cosine cosine) {
  const double x = double{t} / k;
  double v = base - amplitude * cosine(x);
  // Rounded as the original rounds: a half added, then truncated.
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  const double off = v - static_cast<double>(static_cast<int>(v + 0.5));
  if (off < within_reach && off > -within_reach) {
    v = base - amplitude * correctly_rounded_cos(x);
  }
  return static_cast<int>(v);
}

double library_cos(double x) {
  return std::cos(x);
}

}  // namespace

// The twelve colour divisors are the primes from 43 to 97, each used once.
FrameParams compute_frame_params_with(float t, Cosine cosine) {
  const auto level = [t, cosine](double k) {
    return static_cast<std::uint8_t>(wave(t, k, 31.0, 31.0, cosine));
  };
  const auto limit = [t, cosine](double k) {
    return static_cast<std::int16_t>(wave(t, k, 64.0, 50.0, cosine));
  };
  FrameParams p{};
  p.top_left = {level(53), level(43), level(73)};
  p.top_right = {level(71), level(83), level(61)};
  p.bottom_left = {level(89), level(59), level(97)};
  p.bottom_right = {level(67), level(79), level(47)};
  p.band_low = limit(55);
  p.band_high = limit(91);
  if (p.band_low > p.band_high) {
    std::swap(p.band_low, p.band_high);
  }
  p.blur_x = static_cast<std::uint16_t>(wave(t, 94, 128.0, 127.0, cosine));
  p.blur_y = static_cast<std::uint16_t>(wave(t, 113, 68.0, 67.0, cosine));
  return p;
}

FrameParams compute_frame_params(float t) {
  return compute_frame_params_with(t, library_cos);
}

}  // namespace demo
