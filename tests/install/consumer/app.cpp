// Draws a rectangle, a line and a palette entry that the test then finds in
// the dump.
#include <mode13/run_program.h>
#include <mode13/toolkit/draw.h>
#include <mode13/toolkit/vga.h>

namespace {

int draw() {
  toolkit::set_video_mode(1);
  toolkit::set_palette_entry(1, 63, 32, 0);
  toolkit::fill_rect(9, 19, 10, 5, 1);        // columns 10..19 of rows 19..23
  toolkit::draw_line(-10, 199, 330, 199, 2);  // the last row, clipped
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, draw);
}
