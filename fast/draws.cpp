/*
 * Runs the generator as eight interleaved lanes, each leaping eight steps, and packs accepted
 * states by letting the next state overwrite a rejected one.
 */
#include "fast/draws.h"

namespace fast {

namespace {
constexpr unsigned lanes = 8;
constexpr Jump one_step = jump_of(1);
constexpr Jump lane_jump = jump_of(lanes);
}  // namespace

std::uint32_t draw_states_plain(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                                std::size_t count) {
  if (count == 0) {
    return state;
  }
  std::uint32_t lane[lanes];
  for (std::uint32_t& s : lane) {
    state = state * one_step.multiplier + one_step.increment;
    s = state;
  }
  std::size_t n = 0;
  for (;;) {
    // Every state is stored; only an accepted one moves the end on.
    for (const std::uint32_t s : lane) {
      out[n] = s;
      n += s < top ? 1 : 0;
    }
    // Tested once per eight stores, so at most seven states land past `count`, within state_slack.
    if (n >= count) {
      // Not the lanes' latest state: surplus accepted states must be drawn again by the next call.
      return out[count - 1];
    }
    for (std::uint32_t& s : lane) {
      s = s * lane_jump.multiplier + lane_jump.increment;
    }
  }
}

}  // namespace fast
