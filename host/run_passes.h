// The passes of one run. A program never returns by itself, so a run goes
// back in its time by ending the program and making the run again: a new
// machine, the program started on it, the input the last pass had given
// back by a replay, up to the frame the front end wants (pc::Host's
// rerun_to). With a program that can keep its state (program_keeping.h),
// the pass goes on from the last point kept at or before that frame
// instead of from boot (kept_points.h); every frame it lands on is the
// same either way.
//
//   RunPasses passes(front_end, {.tick_count = ticks}, replayed, &keeping);
//   do {
//     status = passes.run_pass(program);
//   } while (passes.next_pass());
//   finish(passes.machine(), passes.input());
//
// Input is kept as it comes in, a replay's too; new input after a step back
// (or a replay's rest dropped when a person takes over) makes the points
// after that moment another run's, and they go.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/input_log.h"
#include "host/kept_points.h"
#include "host/program_keeping.h"
#include "pc/virtual/host.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"

namespace host {

class RunPasses {
 public:
  // `front_end` must outlive the passes. `keeping` null: every pass from
  // boot.
  RunPasses(pc::Host& front_end, const pc::BootConfig& boot, std::vector<InputEvent> input,
            const Keeping* keeping);

  // One pass on a new machine bound to this thread: `program` from boot,
  // or the program's resume entry from a kept point. Returns its status;
  // what it throws goes on up, after the pass is torn down.
  int run_pass(int (*program)());
  // After a pass: whether the front end wants the run made again; if so,
  // the next pass is ready.
  bool next_pass();

  // The last pass's machine, as the program left it.
  [[nodiscard]] pc::Machine& machine() { return *bound_; }
  // The last pass's input, from boot: what a log of the run holds.
  [[nodiscard]] const std::vector<InputEvent>& input() const { return input_; }
  // The kept frame the last pass went on from; none: from boot.
  [[nodiscard]] std::optional<std::uint64_t> started_from() const { return started_from_; }
  // Null without keeping.
  [[nodiscard]] const KeptPoints* points() const { return points_ ? &*points_ : nullptr; }

 private:
  pc::Host& front_end_;
  pc::BootConfig boot_;
  std::vector<InputEvent> input_;
  std::optional<Keeping> keeping_;
  std::optional<KeptPoints> points_;
  std::optional<pc::BoundMachine> bound_;
  std::optional<KeptPoints::Found> from_;  // where the next pass starts
  std::optional<std::uint64_t> started_from_;
};

}  // namespace host
