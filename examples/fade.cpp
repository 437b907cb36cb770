// A palette fade: rings in a rainbow palette fade to black and back, one step
// at each vertical retrace, until Escape.
//
//   fade                                    # in a window
//   fade --headless --frames 40 --screenshot fade.png
#include <mode13/run_program.h>
#include <mode13/toolkit/keyboard.h>
#include <mode13/toolkit/vga.h>

#include <array>

namespace {

constexpr int full = 256;  // set_palette_faded's level for the palette itself
constexpr int step = 4;    // 64 steps from the palette to black

std::array<toolkit::Rgb6, toolkit::palette_entries> rainbow;

// Six ramps round the colour wheel: red, yellow, green, cyan, blue, magenta.
void make_rainbow() {
  for (int i = 0; i < 256; ++i) {
    const int along = i * 6;
    const auto rise = static_cast<std::uint8_t>((along % 256) * 63 / 255);
    const auto fall = static_cast<std::uint8_t>(63 - rise);
    const std::array<toolkit::Rgb6, 6> ramps = {
        {{63, rise, 0}, {fall, 63, 0}, {0, 63, rise}, {0, fall, 63}, {rise, 0, 63}, {63, 0, fall}}};
    rainbow[static_cast<std::size_t>(i)] = ramps[static_cast<std::size_t>(along / 256)];
  }
}

// Rings round the centre, closer together outwards.
void draw_rings() {
  for (int y = 0; y < toolkit::screen_height; ++y) {
    for (int x = 0; x < toolkit::screen_width; ++x) {
      const int dx = x - 160;
      const int dy = y - 100;
      toolkit::put_pixel(x, y, (dx * dx + dy * dy) >> 5);
    }
  }
}

int fade() {
  toolkit::set_video_mode(1);
  make_rainbow();
  draw_rings();
  int level = full;
  int direction = -step;
  for (;;) {
    toolkit::wait_retrace();
    toolkit::set_palette_faded(0, 256, rainbow, 0, 0, 0, static_cast<std::uint16_t>(level));
    if (toolkit::poll_scancode() == 0) {
      return 0;
    }
    level += direction;
    if (level == 0 || level == full) {
      direction = -direction;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(
      argc, argv, fade,
      {.name = "fade", .summary = "rings in a rainbow palette fade to black and back"});
}
