// bounce: a ring bounces round the screen, its colour moving on through a
// palette of its own each frame, from a start the tick count chooses.
#include <mode13/run_program.h>
#include <mode13/toolkit/draw.h>
#include <mode13/toolkit/keyboard.h>
#include <mode13/toolkit/random.h>
#include <mode13/toolkit/timer.h>
#include <mode13/toolkit/vga.h>

namespace {

constexpr int radius = 12;

// Moves `at` by `step` and turns `step` round at the edges [low, high].
void move(int& at, int& step, int low, int high) {
  at += step;
  if (at < low || at > high) {
    step = -step;
    at += 2 * step;
  }
}

int bounce() {
  toolkit::set_video_mode(1);
  for (int i = 1; i < 256; ++i) {
    toolkit::set_palette_entry(i, i / 4, 63 - i / 4, (i * 3) % 64);
  }
  toolkit::seed_random(toolkit::bios_ticks());
  int x = radius + static_cast<int>(toolkit::rand_below(320 - 2 * radius));
  int y = radius + static_cast<int>(toolkit::rand_below(200 - 2 * radius));
  int dx = 1 + static_cast<int>(toolkit::rand_below(4));
  int dy = 1 + static_cast<int>(toolkit::rand_below(3));
  int colour = 1;
  while (toolkit::poll_scancode() != 0) {
    toolkit::draw_circle(x, y, radius, colour);
    move(x, dx, radius, 319 - radius);
    move(y, dy, radius, 199 - radius);
    colour = colour % 255 + 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, bounce);
}
