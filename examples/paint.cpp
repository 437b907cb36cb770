// A paint program: the mouse draws in the chosen colour while the left
// button is down, the right button draws in black, and a click on a box of
// the palette bar chooses a colour. Escape ends it.
//
//   paint                                   # in a window
//   paint --headless --screenshot paint.png
#include <mode13/run_program.h>
#include <mode13/toolkit/draw.h>
#include <mode13/toolkit/keyboard.h>
#include <mode13/toolkit/mouse.h>
#include <mode13/toolkit/vga.h>

#include <array>
#include <cstdint>

namespace {

constexpr int exit_no_mouse = 3;

constexpr std::uint16_t left_button = 1;
constexpr std::uint16_t right_button = 2;

// The palette bar: the BIOS's sixteen colours in boxes along the bottom,
// left of it a box showing the colour in use.
constexpr int bar_top = 184;
constexpr int box_width = 18;
constexpr int box_count = 16;
constexpr int bar_left = 320 - box_count * box_width;  // 32
constexpr int white = 15;
constexpr int dark_grey = 8;
constexpr int black = 0;

// The pointer: an arrow, drawn by the program (the driver's own pointer stays
// hidden), and the pixels under it, put back before it moves.
constexpr int pointer_size = 7;
constexpr std::array<const char*, pointer_size> arrow = {
    "o......",  //
    "oo.....",  //
    "owo....",  //
    "owwo...",  //
    "owwwo..",  //
    "owoooo.",  //
    "oo.....",
};
std::array<std::uint8_t, pointer_size * pointer_size> under_pointer{};
int pointer_x = 0;
int pointer_y = 0;

// Calls `visit(x, y, mark, saved)` for each pixel of the arrow on the page.
template <typename Visit>
void each_arrow_pixel(Visit visit) {
  for (int dy = 0; dy < pointer_size; ++dy) {
    for (int dx = 0; dx < pointer_size; ++dx) {
      const char mark = arrow[static_cast<std::size_t>(dy)][dx];
      const int x = pointer_x + dx;
      const int y = pointer_y + dy;
      if (mark != '.' && x < toolkit::screen_width && y < toolkit::screen_height) {
        visit(x, y, mark, under_pointer[static_cast<std::size_t>(dy * pointer_size + dx)]);
      }
    }
  }
}

void hide_pointer() {
  each_arrow_pixel(
      [](int x, int y, char, std::uint8_t& saved) { toolkit::put_pixel(x, y, saved); });
}

void show_pointer(int x, int y) {
  pointer_x = x;
  pointer_y = y;
  each_arrow_pixel([](int px, int py, char mark, std::uint8_t& saved) {
    saved = static_cast<std::uint8_t>(toolkit::get_pixel(px, py));
    toolkit::put_pixel(px, py, mark == 'w' ? white : black);
  });
}

void draw_bar(int colour) {
  // fill_rect fills columns x + 1 .. x + width, hence the - 1.
  toolkit::fill_rect(-1, bar_top - 1, 320, 1, dark_grey);
  toolkit::fill_rect(-1, bar_top, bar_left, 200 - bar_top, colour);
  for (int i = 0; i < box_count; ++i) {
    toolkit::fill_rect(static_cast<std::int16_t>(bar_left + i * box_width - 1), bar_top,
                       box_width - 1, 200 - bar_top, i);
  }
}

int paint() {
  toolkit::set_video_mode(1);
  if (toolkit::mouse_init() != 0) {
    return exit_no_mouse;
  }
  toolkit::mouse_set_window(0, 0, 319, 199);
  int colour = white;
  draw_bar(colour);
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t buttons = toolkit::mouse_read(x, y);
  int last_x = x;
  int last_y = y;
  bool drawing = false;
  show_pointer(x, y);
  while (toolkit::poll_scancode() != 0) {
    toolkit::wait_retrace();
    buttons = toolkit::mouse_read(x, y);
    hide_pointer();
    if (y >= bar_top) {
      drawing = false;
      if ((buttons & left_button) != 0 && x >= bar_left) {
        colour = (x - bar_left) / box_width;
        draw_bar(colour);
      }
    } else if ((buttons & (left_button | right_button)) != 0) {
      const int ink = (buttons & left_button) != 0 ? colour : black;
      // A line from where the pointer was keeps a fast stroke unbroken; the
      // stroke stops above the bar.
      const int from_x = drawing ? last_x : x;
      const int from_y = drawing ? last_y : y;
      toolkit::draw_line(from_x, from_y, x, y, ink);
      drawing = true;
    } else {
      drawing = false;
    }
    last_x = x;
    last_y = y;
    show_pointer(x, y);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, paint,
                             {.name = "paint",
                              .summary = "paint with the mouse; Escape ends it",
                              .failure_status = exit_no_mouse,
                              .failure_message = "no mouse"});
}
