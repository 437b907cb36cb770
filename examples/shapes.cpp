// Shapes: lines, circles and filled rectangles, many of them across the
// page's edges, where the toolkit clips them; then a wait for a key.
//
//   shapes                                  # in a window; any key ends it
//   shapes --headless --screenshot shapes.png
#include <mode13/run_program.h>
#include <mode13/toolkit/draw.h>
#include <mode13/toolkit/keyboard.h>
#include <mode13/toolkit/vga.h>

namespace {

// Colours of the BIOS's default palette.
constexpr int blue = 1;
constexpr int green = 2;
constexpr int cyan = 3;
constexpr int red = 4;
constexpr int yellow = 14;
constexpr int white = 15;
constexpr int first_grey = 16;
constexpr int first_hue = 32;

int shapes() {
  toolkit::set_video_mode(1);

  // Rectangles over each edge and corner: only their part on the page is
  // filled (columns x + 1 .. x + width, never column 0 or row 199).
  toolkit::fill_rect(-40, -30, 100, 70, blue);
  toolkit::fill_rect(270, -20, 100, 60, green);
  toolkit::fill_rect(-25, 150, 80, 100, cyan);
  toolkit::fill_rect(280, 160, 0xFFFF, 0xFFFF, red);
  toolkit::fill_rect(120, -50, 80, 60, first_grey + 8);
  toolkit::fill_rect(130, 185, 60, 40, first_grey + 12);

  // A fan of lines from the middle of the left edge, each ending off the page.
  for (int i = 0; i <= 24; ++i) {
    toolkit::draw_line(0, 100, 400, -200 + i * 25, first_hue + i % 24);
  }

  // Circles round the centre, the outer ones cut by the edges.
  for (int radius = 10; radius <= 190; radius += 12) {
    toolkit::draw_circle(160, 100, radius, radius < 100 ? yellow : white);
  }
  // Circles centred on the corners.
  toolkit::draw_circle(0, 0, 40, white);
  toolkit::draw_circle(319, 199, 40, white);

  // A frame one pixel inside the page, drawn with lines.
  toolkit::draw_line(1, 1, 318, 1, white);
  toolkit::draw_line(318, 1, 318, 198, white);
  toolkit::draw_line(318, 198, 1, 198, white);
  toolkit::draw_line(1, 198, 1, 1, white);

  toolkit::read_key();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(
      argc, argv, shapes,
      {.name = "shapes", .summary = "lines, circles and rectangles clipped at the page's edges"});
}
