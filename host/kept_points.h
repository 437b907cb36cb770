// Kept points: a run's state at every so many frames, so that going back to
// a frame costs the frames since the last point before it, not those since
// boot.
//
// A point is taken at the end of a keyboard poll (the frame drawn, the
// input of that moment in, the program about to go on): the machine's whole
// state (pc/virtual/machine_state.h), the program's own (program_keeping.h)
// and how many input events the run had by then. Going back to frame M,
// the run boots a new machine, puts the last point at or before M onto it,
// and the program goes on from there: the poll of that point's frame comes
// again, then the frames up to M are made unshown.
//
//   KeptPoints points(keeping);
//   points.poll_ended(machine, recorder.events().size());   // every poll
//   if (auto found = points.at_or_before(m)) {
//     auto state = points.restore(found->frame, new_machine);
//     keeping.program.resume(state, helpers);
//   }
//
// Memory: most of a screen stays as it was after the program's set-up, so
// a point keeps only the 64-byte blocks of video memory, text memory and
// program state that differ from those of the first point, deflated (zlib,
// its fastest level) where the build has zlib. Past the budget,
// points far from the frame the run is at are dropped, those at odd
// multiples of the spacing first, then of twice the spacing, and so on: near
// the run's frame the points stay dense, further back they thin out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/program_keeping.h"
#include "pc/virtual/machine_state.h"

namespace pc {
class Machine;
}

namespace host {

class KeptPoints {
 public:
  // `keeping.program` must have a keep and a resume entry.
  explicit KeptPoints(const Keeping& keeping);

  // At the end of a keyboard poll: keeps this frame when it is a multiple of
  // the spacing and not kept yet. `events`: the input events the machine
  // has received since boot.
  void poll_ended(const pc::Machine& machine, std::size_t events);

  struct Found {
    std::uint64_t frame = 0;
    std::size_t events = 0;
  };
  // The last point at or before `frame`.
  [[nodiscard]] std::optional<Found> at_or_before(std::uint64_t frame) const;
  // Puts the point at `frame` (one that at_or_before found) onto `machine`,
  // its keyboard poll to be made again, and returns the program's state
  // (valid until the next call).
  std::span<const std::uint8_t> restore(std::uint64_t frame, pc::Machine& machine);

  // The run's input changed at `frame` (new input, a replay's rest
  // dropped): the points from there on are of another run.
  void forget_from(std::uint64_t frame);

  [[nodiscard]] std::size_t count() const { return points_.size(); }
  [[nodiscard]] std::vector<std::uint64_t> frames() const;
  // The memory the points take, the first point's full copy included.
  [[nodiscard]] std::size_t bytes() const;

 private:
  // The blocks of an array that differ from the first point's, and their
  // bytes (deflated, where zlib is built in and that is smaller).
  struct Packed {
    std::vector<std::uint32_t> blocks;
    std::vector<std::uint8_t> bytes;
    std::size_t raw_bytes = 0;
    bool deflated = false;
    [[nodiscard]] std::size_t size() const;
  };
  struct Point {
    std::size_t events = 0;
    pc::DeviceState devices;
    Packed video;
    Packed text;
    Packed program;
    [[nodiscard]] std::size_t size() const;
  };

  void thin_out(std::uint64_t current);

  Keeping keeping_;
  std::map<std::uint64_t, Point> points_;
  std::size_t points_bytes_ = 0;
  // The first point's arrays, whole: what the others are told apart from.
  std::unique_ptr<pc::MachineState> base_;
  std::vector<std::uint8_t> base_program_;
  // Where a point is taken and put back together.
  std::unique_ptr<pc::MachineState> scratch_;
  std::vector<std::uint8_t> scratch_program_;
  std::vector<std::uint8_t> scratch_bytes_;
};

}  // namespace host
