// Test support for going through a run's time: a front end that follows a
// plan of frames to go to (forward by running on, back by a pass made
// again), a person's keys at chosen frames of chosen passes, and a small
// program whose pictures follow its input, with a keeping of its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "host/machine_time.h"
#include "host/program_keeping.h"
#include "host/run_passes.h"
#include "pc/pc.h"
#include "pc/scan_codes.h"
#include "pc/virtual/host.h"
#include "pc/virtual/machine.h"

namespace test_support {

// Goes to each frame of `plan` in turn, as the window's F10, Ctrl+F10 and
// Shift+F10 do, and ends the run at the last. `keys`: a person's key bytes
// by (pass, frame), given as the window gives them: while a replay has
// more, it takes over first.
class TravellingHost final : public pc::Host {
 public:
  static constexpr std::uint32_t fps = 70;

  explicit TravellingHost(std::vector<std::uint64_t> plan,
                          std::map<std::pair<int, std::uint64_t>, std::uint8_t> keys = {})
      : plan_(std::move(plan)), keys_(std::move(keys)) {}

  void keyboard_poll(pc::Machine& machine) override {
    ++polls_;
    time_.frame_done(machine.clock());
    if (rerun_to_ != 0 || ended_) {
      machine.keyboard().receive(pc::scan::escape);
      return;
    }
    if (const auto key = keys_.find({pass_, polls_}); key != keys_.end()) {
      if (!machine.live_input()) {
        machine.take_over_input();
      }
      machine.keyboard().receive(key->second);
    }
    if (polls_ != plan_[next_]) {
      return;
    }
    if (++next_ == plan_.size()) {
      ended_ = true;
      machine.keyboard().receive(pc::scan::escape);
    } else if (plan_[next_] < polls_) {
      rerun_to_ = plan_[next_];
      machine.set_input_tap(nullptr);  // that Escape is no input of the run's
      machine.keyboard().receive(pc::scan::escape);
    }
  }
  void retrace_poll(pc::Machine& machine) override {
    host::MachineTime::status_read(machine.clock());
  }
  void wait_for_key(pc::Machine& machine) override { pc::answer_with_escape(machine); }

  [[nodiscard]] std::uint64_t rerun_to() const override { return rerun_to_; }
  void rerun() override {
    start_pass(0);
    time_ = host::MachineTime(fps);
  }
  [[nodiscard]] bool rerun_from(std::uint64_t frame) override {
    if (refuse_asked_ && frame == rerun_to_) {
      return false;
    }
    start_pass(frame - 1);
    time_ = host::MachineTime(fps);
    time_.poll_again();
    return true;
  }

  [[nodiscard]] std::uint64_t polls() const { return polls_; }
  [[nodiscard]] int passes() const { return pass_ + 1; }
  // Refuses to go on from a point at the very frame asked for, as a front
  // end that must see the frame before does (the window's inspector).
  void refuse_the_frame_asked() { refuse_asked_ = true; }

 private:
  void start_pass(std::uint64_t polls) {
    polls_ = polls;
    rerun_to_ = 0;
    ++pass_;
  }

  std::vector<std::uint64_t> plan_;
  std::map<std::pair<int, std::uint64_t>, std::uint8_t> keys_;
  std::size_t next_ = 0;
  std::uint64_t polls_ = 0;
  std::uint64_t rerun_to_ = 0;
  bool ended_ = false;
  bool refuse_asked_ = false;
  int pass_ = 0;
  host::MachineTime time_{fps};
};

// A program whose screen follows its input: each frame it draws its sum
// into video memory and polls, and the byte it reads goes into the sum. Its
// state at a poll is the sum alone.
namespace echo {

inline std::uint64_t sum = 0;

inline void draw() {
  const std::span<std::uint8_t> screen = pc::video_memory();
  const std::size_t at = (sum % 1000) * 64;
  for (std::size_t i = 0; i < 64; ++i) {
    screen[at + i] = static_cast<std::uint8_t>(sum >> (i % 8 * 8));
  }
}

// From the poll on: the loop's second half, then its first.
inline int loop_from_poll() {
  for (;;) {
    const std::uint8_t byte = pc::in8(0x60);
    if (byte == pc::scan::escape) {
      return 0;
    }
    sum = sum * 31 + byte + 1;
    draw();
  }
}

inline int main() {
  sum = 7;
  draw();
  return loop_from_poll();
}

inline bool keep(std::uint64_t /*frame*/, std::span<std::uint8_t> out) {
  std::memcpy(out.data(), &sum, sizeof sum);
  return true;
}

inline int resume(std::span<const std::uint8_t> state, unsigned /*helpers*/) {
  std::memcpy(&sum, state.data(), sizeof sum);
  return loop_from_poll();
}

inline const host::ProgramKeeping keeping{
    .state_bytes = sizeof sum, .keep = keep, .resume = resume};

}  // namespace echo

// Every pass the front end asks for, then the last pass's machine.
inline void run_all_passes(host::RunPasses& passes, int (*program)()) {
  do {
    static_cast<void>(passes.run_pass(program));
  } while (passes.next_pass());
}

}  // namespace test_support
