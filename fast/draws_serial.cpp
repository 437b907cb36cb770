#include "fast/draws.h"
#include "fast/serial_kernels.h"

namespace fast {

namespace {
constexpr unsigned unrolled = 8;  // states between two looks at the count
static_assert(unrolled <= state_slack);
}  // namespace

std::uint32_t draw_states_serial(std::uint32_t state, std::uint32_t top, std::uint32_t* out,
                                 std::size_t count) {
  if (count == 0) {
    return state;
  }
  std::size_t n = 0;
  do {
    // Every state is stored; only an accepted one moves the end on.
    for (unsigned i = 0; i < unrolled; ++i) {
      state = state * lcg_multiplier + lcg_increment;
      out[n] = state;
      n += state < top ? 1 : 0;
    }
  } while (n < count);
  return out[count - 1];
}

}  // namespace fast
