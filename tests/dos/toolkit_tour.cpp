/*
 * Exercises the toolkit calls one group after another and leaves both pictures and return values
 * on the screen. Results met along the way are collected in `answers`, because later mode sets and
 * drawings would wipe or cover pixels painted at once. The shapes go to an off-screen page that is
 * copied to the screen, the lines straight onto the screen, and the palette is read back into
 * pixels. The collected values are painted last, through the running position `answer_at`.
 */
#include "tests/dos/toolkit_tour.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "toolkit/draw.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/random.h"
#include "toolkit/rgb6.h"
#include "toolkit/timer.h"
#include "toolkit/vga.h"

using toolkit::Rgb6;

namespace tour {

namespace {

constexpr int text_with_8x8_font = 0x10;
constexpr int graphics = 0x01;
constexpr int graphics_keeping_memory = 0x09;  // mode 0x93: the BIOS keeps video memory

// The answers, as pixels of the last rows: each value's four bytes, low first.
int answer_at = 0;

void answer(std::uint32_t value) {
  // Low byte first: 0x1234 becomes pixels 0x34, 0x12, 0, 0.
  for (int i = 0; i < 4; ++i) {
    toolkit::put_pixel(answer_at % 320, answers_row + answer_at / 320,
                       static_cast<int>((value >> (8 * i)) & 0xFF));
    ++answer_at;
  }
}

// One run keeps 18 values (ticks 1, mouse 8, keyboard 2, generator 4, pixels 2, scancode 1), so 72
// pixels of the first answer row are used. `keep` relies on the total staying within 40.
struct Answers {
  std::uint32_t values[40];
  int count;
};
Answers answers{};

void keep(std::uint32_t value) {
  answers.values[answers.count++] = value;
}

// Eight answers; without a mouse driver the first is 1 and the rest 0.
void ask_the_mouse() {
  const std::uint16_t status = toolkit::mouse_init();
  keep(status);
  if (status != 0) {
    // Zeros stand in for the other mouse answers, so that every later answer keeps its place on
    // the screen with or without a driver.
    for (int i = 1; i < mouse_answers; ++i) {
      keep(0);
    }
    return;
  }
  toolkit::mouse_move_to(160, 100);
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  keep(toolkit::mouse_read(x, y));
  keep(x);
  keep(y);
  toolkit::mouse_set_window(10, 20, 100, 150);
  toolkit::mouse_move_to(200, 180);  // beyond the window: held at its corner
  toolkit::mouse_read(x, y);
  keep(x);
  keep(y);
  keep(toolkit::mouse_presses(0, x, y));
  keep(toolkit::mouse_releases(1, x, y));
  toolkit::mouse_set_sensitivity(40, 40, 20);
}

void ask_the_keyboard() {
  keep(toolkit::read_key());
  keep(toolkit::drain_keys());
}

void ask_the_generator() {
  // A fixed seed makes the four answers repeatable. Each call moves the generator on, so
  // reordering them changes the values.
  toolkit::seed_random(1);
  keep(toolkit::rand_mean(2));
  keep(toolkit::rand_mean_below(100, 2));
  keep(toolkit::rand_mean(65535));
  keep(toolkit::rand_mean_below(0x60000, 300));
}

// Circles and rectangles into the off-screen page, which then goes to the screen.
void draw_on_the_page() {
  // Each shape has a colour of its own, so a differing pixel in a dump points to the call that
  // drew it.
  toolkit::draw_circle(160, 100, 50, 40);
  toolkit::draw_circle(0, 0, 30, 41);
  toolkit::draw_circle(300, 190, 40, 42);
  toolkit::draw_circle(100, 100, 0, 43);
  toolkit::draw_circle(100, 100, 256, 44);
  toolkit::draw_circle(200, 60, 1, 45);
  toolkit::fill_rect(10, 20, 1, 1, 50);
  toolkit::fill_rect(-3, -2, 10, 10, 51);
  toolkit::fill_rect(310, 195, 20, 20, 52);
  toolkit::fill_rect(10, 150, static_cast<std::uint16_t>(0xFFFF), 3, 53);
  toolkit::fill_rect(319, 0, 5, 5, 54);
  toolkit::fill_rect(-10, 5, 10, 3, 55);
  toolkit::fill_rect(40, 40, 30, 20, 56);
  toolkit::copy_to_screen();
}

void draw_on_the_screen() {
  toolkit::draw_line(5, 7, 1, 7, 60);
  toolkit::draw_line(0, 0, 319, 199, 61);
  toolkit::draw_line(10, 190, 20, 5, 62);
  toolkit::draw_line(-50, -20, 400, 300, 63);
  toolkit::draw_line(319, 0, 0, 199, 64);
  toolkit::draw_line(100, 100, 100, 100, 65);
  toolkit::draw_line(250, 10, 250, 180, 66);
  // The far end of the first line, which runs leftwards: this tells whether a line paints its last
  // point.
  keep(static_cast<std::uint32_t>(toolkit::get_pixel(1, 7)));
  keep(static_cast<std::uint32_t>(toolkit::get_pixel(45, 45)));
}

void load_the_palette() {
  static Rgb6 colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i * 5) & 63),
                  static_cast<std::uint8_t>(63 - (i & 63))};
  }
  toolkit::set_palette(0, 256, colours);
  toolkit::set_palette_entry(255, 63, 63, 63);
  toolkit::set_palette_entry(0x1FE, 0x41, 0x82, 0xC3);  // only the low bits count
  toolkit::set_palette_faded(16, 64, colours, 63, 0, 0, 128);
  toolkit::set_palette_faded(100, 10, colours, 0, 63, 0, 300);  // 256 or more: unfaded
  toolkit::set_palette_faded(250, 10, colours, 0, 0, 63, 0);    // wraps past 255 to entry 0
  toolkit::wait_retrace();
  static Rgb6 read_back[256];
  toolkit::get_palette(0, 256, read_back);
  // Relies on `Rgb6` being three bytes without padding: 256 entries make the 768 bytes. They fill
  // rows 192 and 193 and 128 pixels of row 194, clear of the answers from row 196.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(read_back);
  for (int i = 0; i < 768; ++i) {
    toolkit::put_pixel(i % 320, 192 + i / 320, bytes[i]);
  }
}

}  // namespace

int toolkit_tour() {
  // Both counters outlive a call, so a second run must start them again from 0.
  answers.count = 0;
  answer_at = 0;
  keep(toolkit::bios_ticks());
  ask_the_mouse();
  ask_the_keyboard();
  ask_the_generator();

  toolkit::set_video_mode(text_with_8x8_font);
  toolkit::set_video_mode(graphics);
  auto* const page = static_cast<std::uint8_t*>(std::malloc(toolkit::page_bytes));
  if (page == nullptr) {
    return 1;
  }
  std::memset(page, 0, toolkit::page_bytes);
  toolkit::set_video_mode_page(graphics_keeping_memory, toolkit::Page{page, toolkit::page_bytes});
  draw_on_the_page();
  // A mode set that cleared memory would erase the copied picture before the lines are drawn over
  // it.
  toolkit::set_video_mode(graphics_keeping_memory);
  draw_on_the_screen();
  std::free(page);

  load_the_palette();
  keep(toolkit::poll_scancode());
  for (int i = 0; i < answers.count; ++i) {
    answer(answers.values[i]);
  }
  return 0;
}

}  // namespace tour
