// The headless front end: no screen, no keyboard. The keyboard reports
// Escape from the Nth poll on, so exactly N frames are drawn; the machine's
// clock moves as in every front end (machine_time.h). A wait for a key
// through the BIOS lasts a frame while frames remain and gets Escape once
// they are done, so no wait can hang. A stop request (the desktop's stop
// signals) or a failed sink holds Escape down at the next poll, so the run
// ends there; a program that only waits for the display, and so never sees
// Escape, is stopped at a wait instead (set_stop_waiting).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "host/frame_sink.h"
#include "host/machine_time.h"
#include "host/run_stats.h"
#include "pc/virtual/host.h"

namespace host {

class HeadlessHost final : public pc::Host {
 public:
  // `sinks` and `stats` (may be empty, null) must outlive the host.
  HeadlessHost(std::uint32_t frames, std::uint32_t fps, std::span<FrameSink* const> sinks,
               RunStats* stats)
      : frames_(frames), time_(fps), sinks_(sinks), stats_(stats) {}

  void keyboard_poll(pc::Machine& machine) override;
  void retrace_poll(pc::Machine& machine) override;
  void wait_for_key(pc::Machine& machine) override;

  [[nodiscard]] std::uint64_t polls() const { return polls_; }
  // The run goes on from the point kept at frame `frame` (kept_points.h):
  // the next poll is that frame's, made again.
  void resume_at(std::uint64_t frame) {
    polls_ = frame - 1;
    time_.poll_again();
  }

  // Asked once a frame whether the run is to end now (null: never).
  using StopRequested = bool (*)();
  void set_stop_requested(StopRequested stop_requested) { stop_requested_ = stop_requested; }
  // Called at a wait for the display once a stop request has stood for two
  // frames' time without a look at the keyboard: the program waits for the
  // display and never sees the stop's Escape. It must not return (the
  // desktop's throws, so that the run ends where the program waits).
  using StopWaiting = void (*)();
  void set_stop_waiting(StopWaiting stop_waiting) { stop_waiting_ = stop_waiting; }
  // Whether the run ended before its N frames: a stop request, or a sink
  // that failed.
  [[nodiscard]] bool cut_short() const { return cut_short_; }

 private:
  void frame_done(pc::Machine& machine);

  std::uint32_t frames_;
  MachineTime time_;
  std::span<FrameSink* const> sinks_;
  RunStats* stats_;
  std::uint64_t polls_ = 0;
  StopRequested stop_requested_ = nullptr;
  StopWaiting stop_waiting_ = nullptr;
  std::optional<std::uint64_t> stop_seen_ns_;  // the machine's moment a wait saw the stop
  bool cut_short_ = false;
  bool escape_sent_ = false;
};

}  // namespace host
