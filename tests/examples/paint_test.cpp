// The paint example under a scripted mouse: strokes with the left button, a
// colour chosen in the bar, a stroke erased with the right button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>

#include "host/desktop/files/output_file.h"
#include "host/desktop/files/screen_files.h"
#include "pc/virtual/crt_timing.h"
#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

// The example is one file with its own main; here its program runs under a
// front end of the test's.
#define main paint_example_main
#include "examples/paint.cpp"
#undef main

namespace {

struct MouseStep {
  std::uint32_t poll;  // applied when the program polls the keyboard this time
  int x;               // screen column
  int y;
  std::uint16_t buttons;
};

// Moves the mouse and its buttons as `steps` say, then holds Escape down.
class ScriptedMouse final : public pc::Host {
 public:
  ScriptedMouse(std::span<const MouseStep> steps, std::uint32_t frames)
      : steps_(steps), frames_(frames) {}

  void keyboard_poll(pc::Machine& machine) override {
    ++polls_;
    for (const MouseStep& step : steps_) {
      if (step.poll == polls_) {
        machine.mouse().move_to(static_cast<std::int16_t>(2 * step.x),
                                static_cast<std::int16_t>(step.y));
        machine.mouse().set_buttons(step.buttons);
      }
    }
    if (polls_ == frames_) {
      machine.keyboard().receive(0x01);
    }
  }
  void retrace_poll(pc::Machine& machine) override { machine.clock().advance_ns(pc::line_ns); }
  void wait_for_key(pc::Machine& machine) override { machine.keyboard().receive(0x01); }

 private:
  std::span<const MouseStep> steps_;
  std::uint32_t frames_;
  std::uint32_t polls_ = 0;
};

constexpr std::uint16_t left = 1;
constexpr std::uint16_t right = 2;
constexpr int red = 4;
constexpr int bright_white = 15;
// The box of colour 4 in the bar: boxes of 18 columns from column 32.
constexpr int red_box_x = 32 + 4 * 18 + 5;

TEST(PaintExample, DrawsChoosesAColourAndErases) {
  const MouseStep steps[] = {
      {1, 50, 50, left},         {2, 100, 80, left},     {3, 100, 80, 0},   // a white stroke
      {4, red_box_x, 190, left}, {5, red_box_x, 190, 0},                    // red chosen
      {6, 60, 120, left},        {7, 200, 120, left},    {8, 200, 120, 0},  // a red stroke
      {9, 130, 100, right},      {10, 130, 140, right},  {11, 300, 20, 0},  // erased across it
  };
  test_support::FreshMachine machine;
  ScriptedMouse host(steps, 12);
  machine.attach(&host);
  EXPECT_EQ(paint(), 0);
  machine.attach(nullptr);

  EXPECT_EQ(toolkit::get_pixel(50, 50), bright_white);
  EXPECT_EQ(toolkit::get_pixel(100, 80), bright_white);
  EXPECT_EQ(toolkit::get_pixel(10, 190), red);  // the colour in use
  EXPECT_EQ(toolkit::get_pixel(60, 120), red);
  EXPECT_EQ(toolkit::get_pixel(129, 120), red);
  EXPECT_EQ(toolkit::get_pixel(130, 120), 0);  // erased by the right button
  EXPECT_EQ(toolkit::get_pixel(131, 120), red);
  // Where the pointer stood is put back; where it stands now it is drawn.
  EXPECT_EQ(toolkit::get_pixel(200, 120), red);
  EXPECT_EQ(toolkit::get_pixel(301, 22), bright_white);
  EXPECT_EQ(toolkit::get_pixel(300, 20), 0);
  EXPECT_EQ(toolkit::get_pixel(160, 30), 0);  // never touched

  // MODE13_PICTURES=folder keeps the picture, for the manual.
  if (const char* folder = std::getenv("MODE13_PICTURES")) {
    host::OutputFile file(std::string(folder) + "/paint-drawn.png");
    const host::ScreenImage image{machine.video_memory().first(64000), machine.dac().levels()};
    ASSERT_TRUE(file.ok()) << file.error();
    const host::Status saved = host::save_png(file, image, std::nullopt);
    ASSERT_TRUE(saved) << saved.error();
  }
}

TEST(PaintExample, EndsAtOnceWithoutAMouse) {
  const test_support::FreshMachine machine({.mouse_installed = false});
  EXPECT_EQ(paint(), exit_no_mouse);
}

}  // namespace
