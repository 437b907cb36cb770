// The web page's front end: the Host of a machine shown on a canvas.
//
//   keyboard_poll  once a frame: the frame is counted and the machine kept in
//                  step with real time; while it waits for the next frame's
//                  time (or, unpaced, once a sixtieth of a second) the frame
//                  goes to the canvas and the page gets its turn: its key
//                  and mouse events reach the machine while the program
//                  sleeps
//   retrace_poll   the clock moves a scan line; a program that only waits
//                  for the display is kept in step too, and still lets the
//                  page run
//   wait_for_key   the page runs until a key is buffered, the machine's
//                  clock moving on with real time
//
// The machine's clock moves as in every front end (host/machine_time.h):
// it is the machine's own (virtual), which the page only keeps in step with
// real time, so an interactive run's input, stamped with its moments, repeats
// it anywhere. A test run (`frames` set) is the headless run in the browser:
// the headless front end holds Escape from the Nth poll on, and the page
// gives no input (only a replayed log does); so its pictures are those of
// `mode13 --headless --ticks T --frames N [--replay LOG]`. It is shown,
// unpaced, and may go on from a point kept on the way (resume_at). The page asking to stop holds
// Escape down, so the program ends itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/frame_pacing.h"
#include "host/headless_host.h"
#include "host/machine_time.h"
#include "host/screen_image.h"
#include "host/stage_inspector.h"
#include "pc/virtual/host.h"

namespace web {

struct RunSettings {
  std::uint32_t frames = 0;  // 0: until Escape; else a test run of this many frames
  bool paced = true;         // 70 frames a second, or as fast as the page goes
  // The emulated frame rate the machine's clock keeps: the page's own 70
  // (one frame a refresh of mode 0x13), or a replayed input log's.
  std::uint32_t fps = 70;
};

class WebHost final : public pc::Host {
 public:
  explicit WebHost(const RunSettings& settings);

  void keyboard_poll(pc::Machine& machine) override;
  void retrace_poll(pc::Machine& machine) override;
  void wait_for_key(pc::Machine& machine) override;

  [[nodiscard]] bool test_run() const { return settings_.frames != 0; }
  // A test run that goes on from the point kept at frame `frame`
  // (host/kept_points.h): the next poll is that frame's, made again.
  void resume_at(std::uint64_t frame);
  // Whether the run is ending: the page asked it to stop.
  [[nodiscard]] bool stopping() const { return stop_; }
  [[nodiscard]] std::uint64_t frames() const { return polls_; }
  void set_paced(bool paced);
  // The program's stage inspector, given every frame; a test run has it
  // capture its last frame (the program's buffers are gone once it ends).
  void set_inspector(host::StageInspector* inspector) { inspector_ = inspector; }
  void stop() { stop_ = true; }
  // The page's Pause and Step: paused, the program stands still inside its
  // keyboard poll and the machine's clock with it; a step lets it run up to
  // its next poll, one frame. (Not in a test run, which is its frames.)
  void set_paused(bool paused) {
    paused_ = paused && !test_run();
    step_ = false;
  }
  [[nodiscard]] bool paused() const { return paused_; }
  void step() { step_ = paused_; }

  // The picture through the DAC, in the canvas's RGBA order, to the page:
  // what has changed since the last time.
  void present(pc::Machine& machine);
  // Text mode's picture (640 x 400) to the page.
  void present_text(pc::Machine& machine);

 private:
  // Sleeps, letting the page run, until the host's clock has caught up with
  // the machine's.
  void keep_pace(pc::Machine& machine);

  RunSettings settings_;
  host::HeadlessHost headless_;
  host::MachineTime time_;
  host::ClockPacer pacer_;
  std::uint64_t last_paced_ns_ = 0;  // the machine's clock when last kept in step
  std::uint64_t polls_ = 0;
  std::uint64_t last_yield_ns_ = 0;
  bool stop_ = false;
  bool resumed_ = false;  // the next poll is a kept frame's, made again
  bool paused_ = false;
  bool step_ = false;
  host::StageInspector* inspector_ = nullptr;
  // What the canvas has been given: the colour numbers, their palette, and
  // the pixels in the canvas's order.
  bool presented_ = false;
  std::array<std::uint8_t, host::screen_bytes> shown_pixels_{};
  // Text mode's colour numbers and RGBA, made when text is first shown.
  std::vector<std::uint8_t> text_pixels_;
  std::vector<std::uint8_t> text_rgba_;
  std::array<std::uint8_t, 256 * 4> palette_rgba_{};
  std::array<std::uint8_t, host::screen_bytes * 4> rgba_{};
};

}  // namespace web
