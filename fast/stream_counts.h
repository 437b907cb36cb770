// Where a frame's gradient draws end, found from counts worked out ahead.
//
// A run's states make one stream from its start; each block of the stream
// (block_steps states) has a count of the states a gradient draw accepts,
// which any thread can work out at any time from the block's first state,
// reached by jump-ahead. So the thread that must find where a frame's draws
// end adds up the counts of the blocks in between and steps through the
// stream only in the block it starts in and the one it ends in; a count not
// yet there it works out itself. The result is the same whoever counted
// what, and when.
//
//   StreamCounts counts;
//   counts.start_at(state, gradient_top, chosen_state_skips());   // before the threads
//   counts.count_ahead(position, 40);                  // any thread, any time
//   Found end = counts.find(position, state, 24576);   // == the skip, with its position
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "fast/skip_states.h"

namespace fast {

struct Found {
  std::uint32_t state;     // the last accepted state
  std::uint64_t position;  // its step in the stream (the start is step 0)
};

// The claims of blocks to count have a cache line of their own, away from
// the counts that the frames' hand-over reads: the padding is the point.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
class StreamCounts {
 public:
  static constexpr std::uint64_t block_steps = 1024;
  // Counts kept, and how far past the position asked about they are worked
  // out ahead: about a frame's draws take 33 blocks.
  static constexpr std::size_t kept = 1024;
  static constexpr std::uint64_t most_ahead = 256;

  // The stream from `start` (step 0), the draws accepting below `top`. Not
  // while other threads use the counts.
  void start_at(std::uint32_t start, std::uint32_t top, const StateSkips& skips);

  // Works out up to `most` counts no one has taken yet, of the blocks after
  // the one that holds step `position` and at most most_ahead blocks past it.
  void count_ahead(std::uint64_t position, unsigned most);

  // From `state` at step `position`, `count` (at least 1) accepted draws:
  // the last one's state and step.
  Found find(std::uint64_t position, std::uint32_t state, std::size_t count);

 private:
  std::size_t block_count(std::uint64_t block, std::uint32_t first);
  [[nodiscard]] std::uint32_t state_before(std::uint64_t block) const;

  std::uint32_t start_ = 0;
  std::uint32_t top_ = 0;
  const StateSkips* skips_ = nullptr;
  // Block b's count as (b mod 2^48 + 1) << 16 | count: a count is the same
  // whenever it was worked out, so one that is there is right for its
  // block, and one of another block is no count at all.
  std::array<std::atomic<std::uint64_t>, kept> counts_{};
  alignas(64) std::atomic<std::uint64_t> next_{0};  // the first block no one has taken
};

}  // namespace fast
