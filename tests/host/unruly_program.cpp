// A program for the tests of how runs end, run through the runner: what it
// does is named by $UNRULY, each a way a program can keep a run from ending
// by itself or leave it abruptly.
//
//   retrace   draws, then only waits for the display, for ever; says on
//             stderr, if it is ended where it waits, how many frames it drew
//             after the run's first stop signal
//   spin      draws, then loops without a call of any kind
//   exit      draws and looks at the keyboard for a few frames, then exit(3)
//   polls     the demonstration's habit: draws and looks once a frame
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/desktop/process/stop_signals.h"
#include "host/run_program.h"
#include "toolkit/keyboard.h"
#include "toolkit/vga.h"

namespace {

volatile unsigned long spins = 0;

// Counts the frames drawn once a stop signal has come, and tells them when
// the program is ended (unwound) while it waits.
struct FramesAfterTheStop {
  unsigned long count = 0;
  FramesAfterTheStop() = default;
  FramesAfterTheStop(const FramesAfterTheStop&) = delete;
  FramesAfterTheStop& operator=(const FramesAfterTheStop&) = delete;
  ~FramesAfterTheStop() { std::fprintf(stderr, "frames after the stop: %lu\n", count); }
};

int wait_for_ever() {
  FramesAfterTheStop after_the_stop;
  for (int frame = 0;; ++frame) {
    toolkit::put_pixel(frame % 320, 0, frame);
    toolkit::wait_retrace();
    if (host::stop_signal() != 0) {
      ++after_the_stop.count;
    }
  }
}

int unruly() {
  const char* what = std::getenv("UNRULY");
  const std::string_view how = what != nullptr ? what : "";
  toolkit::set_video_mode(1);
  if (how == "retrace") {
    return wait_for_ever();
  }
  for (int frame = 0;; ++frame) {
    toolkit::put_pixel(frame % 320, 0, frame);
    if (how == "spin") {
      spins = spins + 1;
    } else {
      if (how == "exit" && frame == 5) {
        std::exit(3);
      }
      if (toolkit::poll_scancode() == 0) {
        return 0;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, unruly);
}
