// input_probe_libretro: a program of the toolkit's for the core's tests, on
// the runner as every program is. Once
// a frame it looks at the keyboard as the demonstration does and reads the
// mouse, and writes down into $INPUT_PROBE_LOG each new byte at port 0x60
// ("port 1E"), each key word the BIOS has buffered ("key 1E61") and each new
// mouse reading in the toolkit's columns ("mouse 160 100 1"), every line
// after the frame's number. It also leaves a trace of what it read on the
// screen (the port's byte as a row, the pointer as a point), so that the
// pictures depend on the input and its timing. It ends on Escape.
#include <cstdio>
#include <cstdlib>

#include "host/run_program.h"
#include "pc/pc.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/vga.h"

namespace {

int probe() {
  const char* path = std::getenv("INPUT_PROBE_LOG");
  std::FILE* log = path != nullptr ? std::fopen(path, "w") : nullptr;
  toolkit::set_video_mode(1);
  const bool mouse = toolkit::mouse_init() == 0;
  unsigned frame = 0;
  int last_byte = -1;
  int last_x = -1;
  int last_y = -1;
  int last_buttons = -1;
  for (;;) {
    const std::uint8_t scancode = toolkit::poll_scancode();
    const int byte = (scancode + 1) & 0xFF;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    const int buttons = mouse ? toolkit::mouse_read(x, y) : 0;
    toolkit::put_pixel(static_cast<int>(frame % 320), byte % 200, 15);
    toolkit::put_pixel(x % 320, y % 200, 12 + buttons);
    if (log != nullptr) {
      if (byte != last_byte) {
        std::fprintf(log, "%u port %02X\n", frame, static_cast<unsigned>(byte));
        last_byte = byte;
      }
      if (x != last_x || y != last_y || buttons != last_buttons) {
        std::fprintf(log, "%u mouse %u %u %d\n", frame, x, y, buttons);
        last_x = x;
        last_y = y;
        last_buttons = buttons;
      }
      // Every key word buffered, oldest first (the status first: a read
      // would wait when there is none).
      while (!pc::interrupt(pc::Vector::keyboard_bios, {.ax = 0x1100}).zf()) {
        std::fprintf(log, "%u key %04X\n", frame, static_cast<unsigned>(toolkit::read_key()));
      }
      std::fflush(log);
    }
    if (scancode == 0) {
      break;
    }
    ++frame;
  }
  if (log != nullptr) {
    std::fclose(log);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, probe);
}
