// Score: a ball bounces round a walled court and scores a point at each
// wall it meets; the score and a message are text, drawn by the video BIOS
// (helpers/text.h) over the picture. The arrow keys nudge the ball.
//
//   score                                   # in a window; Escape ends it
//   score --headless --frames 200 --screenshot score.png
#include <mode13/helpers/keys.h>
#include <mode13/helpers/text.h>
#include <mode13/run_program.h>
#include <mode13/toolkit/draw.h>
#include <mode13/toolkit/keyboard.h>
#include <mode13/toolkit/vga.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// Colours of the BIOS's default palette.
constexpr int black = 0;
constexpr int blue = 1;
constexpr int yellow = 14;
constexpr int white = 15;
constexpr int light_red = 12;

// The court: inside the wall, below the two text rows at the top.
constexpr int left = 8;
constexpr int top = 24;
constexpr int right = 311;
constexpr int bottom = 183;
constexpr int ball = 6;  // its side

void draw_court() {
  toolkit::fill_rect(left - 5, top - 5, right - left + 10, bottom - top + 10, blue);
  toolkit::fill_rect(left - 1, top - 1, right - left + 1, bottom - top + 1, black);
  helpers::print_at(16, 24, light_red, "ESC ENDS");
}

void show_score(int score) {
  std::array<char, 24> text{};
  std::snprintf(text.data(), text.size(), "SCORE %04d", score % 10000);
  helpers::print_at(1, 1, yellow, text.data());
}

int score() {
  toolkit::set_video_mode(1);
  draw_court();
  std::int16_t x = 150;
  std::int16_t y = 100;
  std::int16_t dx = 2;
  std::int16_t dy = 1;
  int points = 0;
  show_score(points);
  for (;;) {
    toolkit::wait_retrace();
    // The keyboard's last byte: an arrow's make code nudges the ball's
    // course, Escape's ends the game.
    const auto key = static_cast<std::uint8_t>(toolkit::poll_scancode() + 1);
    if (key == helpers::key::escape) {
      return 0;
    }
    toolkit::fill_rect(x - 1, y - 1, ball, ball, black);
    switch (key) {
      case helpers::key::left: dx = -2; break;
      case helpers::key::right: dx = 2; break;
      case helpers::key::up: dy = -1; break;
      case helpers::key::down: dy = 1; break;
      default: break;
    }
    x = static_cast<std::int16_t>(x + dx);
    y = static_cast<std::int16_t>(y + dy);
    if (x < left || x + ball > right) {
      dx = static_cast<std::int16_t>(-dx);
      x = static_cast<std::int16_t>(x + 2 * dx);
      ++points;
    }
    if (y < top || y + ball > bottom) {
      dy = static_cast<std::int16_t>(-dy);
      y = static_cast<std::int16_t>(y + 2 * dy);
      ++points;
    }
    toolkit::fill_rect(x - 1, y - 1, ball, ball, white);
    show_score(points);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, score,
                             {.name = "score", .summary = "a bouncing ball keeps score in text"});
}
