#include "fast/stream_counts.h"

#include <algorithm>

#include "fast/draws.h"

namespace fast {

namespace {

constexpr std::uint64_t tag_shift = 16;
constexpr std::uint64_t count_mask = (std::uint64_t{1} << tag_shift) - 1;
static_assert(StreamCounts::block_steps <= count_mask);
constexpr Jump block_jump = [] {
  Jump j{lcg_multiplier, lcg_increment};
  for (std::uint64_t steps = 1; steps < StreamCounts::block_steps; steps *= 2) {
    j = {j.multiplier * j.multiplier, j.increment * j.multiplier + j.increment};
  }
  return j;
}();
static_assert((StreamCounts::block_steps & (StreamCounts::block_steps - 1)) == 0);

std::uint64_t tag_of(std::uint64_t block) {
  return (block + 1) << tag_shift;
}

}  // namespace

void StreamCounts::start_at(std::uint32_t start, std::uint32_t top, const StateSkips& skips) {
  start_ = start;
  top_ = top;
  skips_ = &skips;
  for (std::atomic<std::uint64_t>& c : counts_) {
    c.store(0, std::memory_order_relaxed);
  }
  next_.store(0, std::memory_order_relaxed);
}

std::uint32_t StreamCounts::state_before(std::uint64_t block) const {
  // block * block_steps steps at once, bit by bit (mod 2^32: the cycle).
  auto steps = static_cast<std::uint32_t>(block * block_steps);
  std::uint32_t state = start_;
  Jump jump{lcg_multiplier, lcg_increment};
  for (; steps != 0; steps >>= 1) {
    if ((steps & 1) != 0) {
      state = state * jump.multiplier + jump.increment;
    }
    jump = {jump.multiplier * jump.multiplier, jump.increment * jump.multiplier + jump.increment};
  }
  return state;
}

std::size_t StreamCounts::block_count(std::uint64_t block, std::uint32_t first) {
  std::atomic<std::uint64_t>& kept_count = counts_[block % kept];
  const std::uint64_t seen = kept_count.load(std::memory_order_relaxed);
  if ((seen & ~count_mask) == tag_of(block)) {
    return seen & count_mask;
  }
  const std::size_t accepted = skips_->count(first, top_, block_steps).accepted;
  kept_count.store(tag_of(block) | accepted, std::memory_order_relaxed);
  return accepted;
}

void StreamCounts::count_ahead(std::uint64_t position, unsigned most) {
  const std::uint64_t first = position / block_steps + 1;
  const std::uint64_t last = first + most_ahead;
  std::uint64_t seen = next_.load(std::memory_order_relaxed);
  for (unsigned n = 0; n < most;) {
    // Blocks the frames have gone past are of no more use.
    const std::uint64_t block = std::max(seen, first);
    if (block >= last) {
      return;
    }
    if (next_.compare_exchange_weak(seen, block + 1, std::memory_order_relaxed)) {
      block_count(block, state_before(block));
      seen = block + 1;
      ++n;
    }
  }
}

Found StreamCounts::find(std::uint64_t position, std::uint32_t state, std::size_t count) {
  // The rest of the block the position is in.
  std::uint64_t block = position / block_steps + 1;
  const Counted head = skips_->count(state, top_, block * block_steps - position);
  if (head.accepted >= count) {
    const std::uint32_t end = skips_->skip(state, top_, count);
    return {end, position + steps_between(state, end)};
  }
  std::size_t wanted = count - head.accepted;
  std::uint32_t first = head.state;  // before the block
  for (;;) {
    const std::size_t here = block_count(block, first);
    if (here >= wanted) {
      break;
    }
    wanted -= here;
    first = first * block_jump.multiplier + block_jump.increment;
    ++block;
  }
  const std::uint32_t end = skips_->skip(first, top_, wanted);
  return {end, block * block_steps + steps_between(first, end)};
}

}  // namespace fast
