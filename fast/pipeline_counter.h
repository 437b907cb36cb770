// A count that threads wait on: frames taken, frames drawn, frames shown.
//
//   Counter drawn;
//   drawn.publish(n + 1, Wake::all);         // after the frame's bytes
//   unsigned spins = 0;
//   for (auto seen = drawn.load(); seen != n + 1; seen = drawn.load()) {
//     drawn.await_change(seen, spins);
//   }
//
// A wait spins a while, then sleeps on a word of the counter's own, so that
// a store wakes only the threads waiting on this counter, and makes no
// system call when none is asleep. How long it spins is the waiter's
// choice: a thread whose wait is on the frames' critical path spins for
// longer than a wake-up takes (a futex wake-up costs microseconds, more on
// a core gone idle), one that only waits for work sleeps soon.
// (std::atomic<std::uint64_t>::wait shares one word among many addresses,
// and each notify then wakes every thread asleep on any of them.)
#pragma once

#include <atomic>
#include <cstdint>

namespace fast {

enum class Wake { one, all };

// A hint to the core that this thread is waiting in a loop.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

class Counter {
 public:
  // Spins before sleeping: a few microseconds, for a thread that waits for
  // work; about a hundred, for one on the critical path.
  static constexpr unsigned short_spin = 256;
  static constexpr unsigned long_spin = 1024;

  [[nodiscard]] std::uint64_t load() const { return value_.load(std::memory_order_acquire); }

  // Sets the count, the writes before it seen by whoever loads it, and
  // wakes one or all of the threads asleep on it.
  void publish(std::uint64_t value, Wake wake) {
    value_.store(value, std::memory_order_seq_cst);
    // Seen after the store: a thread that counted itself in before it looks
    // at the value is woken; one counted in after sees the new value.
    if (sleepers_.load(std::memory_order_seq_cst) == 0) {
      return;
    }
    wakes_.fetch_add(1, std::memory_order_seq_cst);
    if (wake == Wake::one) {
      wakes_.notify_one();
    } else {
      wakes_.notify_all();
    }
  }

  // Wakes every thread asleep on the count, whether it changed or not: for
  // the end, when those woken look at something else (a stop) that changed.
  void wake_all() {
    wakes_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) != 0) {
      wakes_.notify_all();
    }
  }

  // The count from `expected` to `desired` if it still is `expected`;
  // otherwise false, with `expected` the count now. Wakes nobody.
  bool compare_exchange(std::uint64_t& expected, std::uint64_t desired) {
    return value_.compare_exchange_strong(expected, desired, std::memory_order_acquire);
  }

  // Called in a loop while the count is `seen`: the first calls spin (about
  // 30 ns each), then one sleeps until the count has changed (or returns at
  // once if it has).
  void await_change(std::uint64_t seen, unsigned& spins, unsigned spins_before_sleep = short_spin) {
    if (++spins < spins_before_sleep) {
      relax();
      return;
    }
    spins = 0;
    const std::uint32_t wakes = wakes_.load(std::memory_order_seq_cst);
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    if (value_.load(std::memory_order_seq_cst) == seen) {
      wakes_.wait(wakes, std::memory_order_seq_cst);
    }
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
  }

 private:
  std::atomic<std::uint64_t> value_{0};
  std::atomic<std::uint32_t> sleepers_{0};
  std::atomic<std::uint32_t> wakes_{0};
};

}  // namespace fast
