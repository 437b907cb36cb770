// A program for the tests of how runs end, run through the runner: what it
// does is named by $UNRULY, each a way a program can keep a run from ending
// by itself or leave it abruptly.
//
//   retrace   draws, then only waits for the display, for ever
//   spin      draws, then loops without a call of any kind
//   exit      draws and looks at the keyboard for a few frames, then exit(3)
//   polls     the demonstration's habit: draws and looks once a frame
#include <cstdlib>
#include <string_view>

#include "host/run_program.h"
#include "toolkit/keyboard.h"
#include "toolkit/vga.h"

namespace {

volatile unsigned long spins = 0;

int unruly() {
  const char* what = std::getenv("UNRULY");
  const std::string_view how = what != nullptr ? what : "";
  toolkit::set_video_mode(1);
  for (int frame = 0;; ++frame) {
    toolkit::put_pixel(frame % 320, 0, frame);
    if (how == "retrace") {
      toolkit::wait_retrace();
    } else if (how == "spin") {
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
