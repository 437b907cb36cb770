// A program of the toolkit's, run on the virtual PC on a thread of its own,
// one frame at a time: the frontend's retro_run hands it the frame's input
// and waits while it draws up to its next keyboard poll, where the machine's
// host hands the picture back and the program waits in turn for the next
// retro_run. Only one of the two threads runs at any moment, and the program
// thread alone touches the machine, so the run is the single-threaded,
// deterministic run of every other front end: its clock is the headless
// front end's (one frame of 70 a second a poll, one scan line a status
// read), and its pictures those of `mode13 --headless` for the same ticks.
//
// Why a thread and not a coroutine on a stack of its own (ucontext): the
// program's stack then is an ordinary thread's, which the sanitizers and
// debuggers follow; the hand-over is two semaphores; it needs nothing beyond
// the standard library, on any platform a frontend runs on. Its cost, two
// thread switches a frame, is a few microseconds at 70 frames a second.
//
// A run starts from boot and may be taken straight to frame N with the
// input a state recorded (RunState): that is how a state is loaded. Where
// the program keeps its state at a poll (program_keeping.h), a state can
// hold the point at its frame instead (keep_point), and the run then goes
// on from there at once (start_from). Ending
// a run holds Escape down, as the window does when it closes, so the
// program ends itself; one that takes no notice for a second of its frames
// is unwound from its next poll (the program-wide buffers of the system
// allow one run at a time, so the old run must be gone before a new one).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <semaphore>
#include <span>
#include <thread>
#include <vector>

#include "host/changed_rect.h"
#include "host/machine_time.h"
#include "host/program_keeping.h"
#include "host/screen_image.h"
#include "host/text_screen.h"
#include "libretro/run_state.h"
#include "pc/virtual/host.h"

namespace libretro_core {

using Program = int (*)();

inline constexpr std::uint32_t frames_per_second = 70;

// The picture: mode 0x13's 320 x 200 pixels, or text mode's cells drawn as a
// VGA shows them (640 x 400), each pixel XRGB8888 (0x00RRGGBB), rows packed.
struct Frame {
  std::array<std::uint32_t, host::text_picture_bytes> pixels{};
  int width = host::screen_width;
  int height = host::screen_height;
};

class ProgramRunner final : public pc::Host {
 public:
  // `keeping` (may be null; must outlive the runner): how `program` keeps
  // its state at a poll and goes on from it, with up to `helpers` threads.
  explicit ProgramRunner(Program program, const host::ProgramKeeping* keeping = nullptr,
                         unsigned helpers = 0)
      : program_(program), keeping_(usable(keeping) ? keeping : nullptr), helpers_(helpers) {}
  ProgramRunner(const ProgramRunner&) = delete;
  ProgramRunner& operator=(const ProgramRunner&) = delete;
  ~ProgramRunner() override { stop(); }

  // Ends any run, boots the machine with `state.ticks` and runs the program
  // to the end of frame `state.frames`, giving it `state.events` at their
  // frames. Returns with the program waiting at that frame's poll (or, at
  // frame 0, before its first instruction), its picture in frame().
  void start(const RunState& state);
  // The same as start(state) from `point`, kept at frame `state.frames` of
  // that run (keep_point): the machine put back, the program gone on from
  // its state there, at once. `point` must stay until this returns.
  void start_from(const RunState& state, const StatePoint& point);
  // The point at the frame the program waits at, into `out`: false where
  // there is none (no keeping, frame 0, a wait for a key, an ended run, or
  // the program had nothing to keep).
  bool keep_point(StatePoint& out);
  // Hands the program `events` (stamped here with the frame they arrive
  // after) and lets it draw its next frame.
  void run_frame(std::span<const InputEvent> events);
  // Ends the run, if there is one.
  void stop();

  [[nodiscard]] bool running() const { return thread_.joinable(); }
  // The program has ended (its status in status()); its last picture stays.
  [[nodiscard]] bool finished() const { return finished_; }
  [[nodiscard]] int status() const { return status_; }
  // The run so far: what a state saved now holds.
  [[nodiscard]] const RunState& state() const { return state_; }
  [[nodiscard]] const Frame& frame() const { return frame_; }

  // pc::Host, on the program's thread.
  void keyboard_poll(pc::Machine& machine) override;
  void retrace_poll(pc::Machine& machine) override;
  void wait_for_key(pc::Machine& machine) override;

 private:
  [[nodiscard]] static bool usable(const host::ProgramKeeping* keeping) {
    return keeping != nullptr && keeping->keep != nullptr && keeping->resume != nullptr &&
           keeping->state_bytes <= point_program_room;
  }
  void program_thread();
  void begin(const RunState& state, const StatePoint* point);
  bool keep(const pc::Machine& machine, std::uint64_t frame, StatePoint& out) const;
  // The end of a frame: count it, then either replay what a state recorded
  // or hand the picture to the frontend and wait for the next frame.
  void frame_boundary(pc::Machine& machine, bool waiting_for_key);
  void present(pc::Machine& machine);
  void hand_back();

  Program program_;
  const host::ProgramKeeping* keeping_;
  unsigned helpers_;
  std::thread thread_;
  std::binary_semaphore to_program_{0};
  std::binary_semaphore to_frontend_{0};

  // Shared, but only ever touched by the side whose turn it is.
  RunState state_;
  std::uint64_t target_frames_ = 0;  // replayed until this frame, then handed back
  std::size_t replayed_ = 0;         // events of state_ given to the machine so far
  std::vector<InputEvent> incoming_;
  const StatePoint* resume_from_ = nullptr;  // the point a run starts from
  StatePoint* point_asked_ = nullptr;        // keep_point's, while it waits
  bool point_kept_ = false;
  bool stopping_ = false;
  bool finished_ = false;
  int status_ = 0;
  Frame frame_;
  std::array<std::uint8_t, host::text_picture_bytes> text_pixels_{};

  // The program thread's own: the headless front end's clock.
  std::optional<host::MachineTime> time_;
  std::uint64_t polls_ = 0;
  std::uint32_t stop_polls_ = 0;
};

}  // namespace libretro_core
