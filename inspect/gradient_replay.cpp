/*
 * Works out one frame's gradient panel again in 16.16 fixed point, on a generator of its own. For
 * each pixel, replay_gradient adds noise and carried error to the exact colour, clamps the sum,
 * finds the nearest palette entry, stores all three results and spreads the matching error to
 * later pixels. Rows and pixels must be taken in this order: every draw moves the generator on and
 * every error feeds its neighbours, so one step out of place changes what follows.
 */
#include "inspect/gradient_replay.h"

#include <bit>
#include <utility>

#include "colour/colour_index.h"
#include "effects/buffers.h"
#include "inspect/frame_tracker.h"

using toolkit::Rgb6;

namespace inspect {

namespace {

constexpr std::int32_t one_level = 0x10000;
constexpr std::int32_t top_level = 0x3FFFFF;  // the largest sum that still maps to 63
constexpr std::int32_t past_top = 0x400000;
constexpr std::uint32_t noise_range = 0x60000;
constexpr std::int32_t noise_offset = 0x30000;

// The program's bounded draw: steps until the state is below the bound
// shifted up to bit 31, then the state shifted back.
class Draws {
 public:
  explicit Draws(std::uint32_t state) : state_(state) {}
  // For 0x60000, k is 13 and top is 0xC0000000: states from there up are stepped past, and the
  // rest shift down to 0..0x5FFFF. `n` must not be 0, as that would shift by 32.
  std::uint32_t below(std::uint32_t n) {
    const int k = std::countl_zero(n);
    const std::uint32_t top = n << k;
    do {
      state_ = generator_step(state_);
    } while (state_ >= top);
    return state_ >> k;
  }
  [[nodiscard]] std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_;
};

Levels16 widen(const Rgb6& e) {
  return {e.red * one_level, e.green * one_level, e.blue * one_level};
}

// Division drops the remainder, and the last of `count` pixels lies one step short of `to`: 0 to
// 0x3F0000 over 128 is 0x7E00 a step.
Levels16 step_towards(const Levels16& from, const Levels16& to, int count) {
  return {(to[0] - from[0]) / count, (to[1] - from[1]) / count, (to[2] - from[2]) / count};
}

void add(Levels16& value, const Levels16& step) {
  for (std::size_t k = 0; k < 3; ++k) {
    value[k] += step[k];
  }
}

using ErrorRow = std::array<Levels16, gradient_width>;

// Noise and clamp for one pixel: what is matched, with `acc` left as the
// clamp leaves it.
Levels16 noisy_colour(const Levels16& base, Levels16& acc, Draws& draws) {
  // All three draws come before any clamping, red first. The offset centres them, from -3 levels
  // to just under 3.
  for (std::size_t k = 0; k < 3; ++k) {
    acc[k] += static_cast<std::int32_t>(draws.below(noise_range)) - noise_offset;
  }
  Levels16 v{};
  for (std::size_t k = 0; k < 3; ++k) {
    v[k] = base[k] + acc[k];
    if (v[k] < 0) {
      // The addition is cut to what took effect, so base + acc is still v: base 2.0 with -3.5
      // leaves acc at -2.0.
      acc[k] = -base[k];
      v[k] = 0;
    } else if (v[k] >= past_top) {
      acc[k] = top_level - base[k];
      v[k] = top_level;
    }
  }
  return v;
}

// The error in sixteenths, 7 right, 3 below left, 5 below, 1 below right;
// the shares that would fall outside the panel are dropped.
void diffuse(const Levels16& v, const Rgb6& matched, int x, ErrorRow& current, ErrorRow& next) {
  const Levels16 levels = widen(matched);
  const auto at = [](int column) { return static_cast<std::size_t>(column); };
  for (std::size_t k = 0; k < 3; ++k) {
    // The shift rounds down for negative errors too; what is lost below a sixteenth is not passed
    // on.
    const std::int32_t e = (v[k] - levels[k]) >> 4;
    next[at(x)][k] += 5 * e;
    if (x < gradient_width - 1) {
      current[at(x + 1)][k] += 7 * e;
      next[at(x + 1)][k] += e;
    }
    if (x > 0) {
      next[at(x - 1)][k] += 3 * e;
    }
  }
}

}  // namespace

void replay_gradient(const demo::FrameParams& params, std::uint32_t start_state,
                     GradientReplay& out) {
  Draws draws(start_state);
  Levels16 left = widen(params.top_left);
  Levels16 right = widen(params.top_right);
  const Levels16 left_step = step_towards(left, widen(params.bottom_left), gradient_height);
  const Levels16 right_step = step_towards(right, widen(params.bottom_right), gradient_height);
  ErrorRow current{};
  ErrorRow next{};
  std::size_t i = 0;
  for (int r = 0; r < gradient_height; ++r) {
    Levels16 pixel = left;
    const Levels16 pixel_step = step_towards(left, right, gradient_width);
    for (int x = 0; x < gradient_width; ++x, ++i) {
      Levels16& acc = current[static_cast<std::size_t>(x)];
      const Levels16 v = noisy_colour(pixel, acc, draws);
      const std::uint8_t c = colour::nearest_colour_fast(
          effects::Palette, static_cast<std::uint8_t>(v[0] >> 16),
          static_cast<std::uint8_t>(v[1] >> 16), static_cast<std::uint8_t>(v[2] >> 16));
      out.exact[i] = pixel;
      out.carried[i] = acc;
      out.colour[i] = c;
      diffuse(v, effects::Palette[c], x, current, next);
      add(pixel, pixel_step);
    }
    add(left, left_step);
    add(right, right_step);
    // The row below, with the errors gathered for it, becomes the current one. After the swap next
    // holds the finished row's values and must be zeroed before it gathers again.
    std::swap(current, next);
    next = ErrorRow{};
  }
  out.end_state = draws.state();
}

}  // namespace inspect
