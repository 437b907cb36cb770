// The mouse in screen columns over the driver's 640 x 200.
#include "toolkit/mouse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

// Runs the toolkit's mouse calls against a virtual mouse driver and checks them from two sides:
// the registers sent through interrupt 0x33, taken from the machine's trace, and the state the
// driver ends up in. Tracing is switched on just around the call under test, so the list returned
// here holds that call's traffic and nothing from the setup. The Mouse fixture initialises the
// driver first, then moves it in driver units while the toolkit answers in screen columns, half as
// many.
std::vector<pc::Registers> driver_calls(pc::Machine& m) {
  std::vector<pc::Registers> calls;
  for (const pc::TraceEvent& e : m.trace().events()) {
    // Checked, not filtered: a port or memory access in the traced stretch fails the test too.
    EXPECT_EQ(e.kind, pc::TraceKind::interrupt);
    EXPECT_EQ(e.address, 0x33);
    calls.push_back(e.registers);
  }
  return calls;
}

TEST(MouseInit, WithoutAMouseReturnsOneAndAsksNothingElse) {
  test_support::FreshMachine m({.mouse_installed = false});
  m.trace().enable(true);
  EXPECT_EQ(toolkit::mouse_init(), 1);
  m.trace().enable(false);
  EXPECT_EQ(driver_calls(m), (std::vector<pc::Registers>{{.ax = 0x0000}}));
}

TEST(MouseInit, HidesThePointerAndSetsTheSensitivity) {
  test_support::FreshMachine m;
  m.trace().enable(true);
  EXPECT_EQ(toolkit::mouse_init(), 0);
  m.trace().enable(false);
  // Comparing whole lists fixes the order as well: reset, then hide, then sensitivity.
  EXPECT_EQ(driver_calls(m), (std::vector<pc::Registers>{
                                 {.ax = 0x0000},
                                 {.ax = 0x0002},
                                 {.ax = 0x001A, .bx = 32, .cx = 32, .dx = 16},
                             }));
  const pc::MouseDriver::State& s = m.mouse().state();
  EXPECT_LT(s.pointer_level, 0) << "hidden";
  EXPECT_EQ(s.horizontal_sensitivity, 32);
  EXPECT_EQ(s.vertical_sensitivity, 32);
  EXPECT_EQ(s.double_speed_threshold, 16);
}

// mouse_init has to succeed before a test body runs; the ASSERT in SetUp skips the body otherwise.
class Mouse : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(toolkit::mouse_init(), 0); }
  pc::MouseDriver& driver() { return machine_.mouse(); }
  test_support::FreshMachine machine_;
};

TEST_F(Mouse, ReadHalvesTheDriversColumns) {
  struct Case {
    std::int16_t driver_x, driver_y;
    std::uint16_t x, y;
  };
  // Columns are halved rounding down, 301 / 2 = 150, while rows pass through unchanged.
  const Case cases[] = {{0, 0, 0, 0}, {639, 199, 319, 199}, {301, 7, 150, 7}, {320, 100, 160, 100}};
  for (const Case& c : cases) {
    driver().move_to(c.driver_x, c.driver_y);
    // 0xFFFF is no expected result, so an output left unwritten is noticed.
    std::uint16_t x = 0xFFFF;
    std::uint16_t y = 0xFFFF;
    toolkit::mouse_read(x, y);
    EXPECT_EQ(x, c.x) << c.driver_x;
    EXPECT_EQ(y, c.y) << c.driver_y;
  }
  driver().set_buttons(0x06);
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  EXPECT_EQ(toolkit::mouse_read(x, y), 0x06) << "the button word";
}

TEST_F(Mouse, MoveToDoublesTheColumn) {
  toolkit::mouse_move_to(160, 100);
  EXPECT_EQ(driver().state().x, 320);
  EXPECT_EQ(driver().state().y, 100);
  // Round trip: 319 goes in as driver column 638 and comes back as 638 / 2 = 319.
  toolkit::mouse_move_to(319, 199);
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  toolkit::mouse_read(x, y);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 199);
}

TEST_F(Mouse, SetWindowDoublesTheHorizontalLimits) {
  toolkit::mouse_set_window(0, 0, 319, 199);
  // s has to follow the driver's live state: the checks after the second window read it again
  // without fetching it anew.
  const pc::MouseDriver::State& s = driver().state();
  EXPECT_EQ(s.min_x, 0);
  EXPECT_EQ(s.max_x, 638);
  EXPECT_EQ(s.min_y, 0);
  EXPECT_EQ(s.max_y, 199);

  toolkit::mouse_set_window(10, 20, 100, 150);
  EXPECT_EQ(s.min_x, 20);
  EXPECT_EQ(s.max_x, 200);
  EXPECT_EQ(s.min_y, 20);
  EXPECT_EQ(s.max_y, 150);
  // The driver holds the pointer inside the window: column 639 stops at 200, read as 100, and row
  // 0 stops at 20.
  driver().move_to(639, 0);  // the hand moves far right and up
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  toolkit::mouse_read(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 20);
}

TEST_F(Mouse, PressAndReleaseCountersAreClearedByReading) {
  driver().move_to(101, 50);
  driver().set_buttons(0x02);  // right down at driver (101, 50)
  driver().move_to(400, 60);
  driver().set_buttons(0x00);  // right up at (400, 60)
  driver().set_buttons(0x02);  // right down at (400, 60)

  std::uint16_t x = 0;
  std::uint16_t y = 0;
  // The argument is a button number, 1 for right, whereas set_buttons takes a mask, 0x02. The
  // position is that of the last press, 400 / 2 = 200, not of the first at driver column 101.
  EXPECT_EQ(toolkit::mouse_presses(1, x, y), 2) << "the count, not the button word";
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(toolkit::mouse_presses(1, x, y), 0) << "cleared by the first read";
  // Presses and releases are counted apart, so reading the presses has left this count alone.
  EXPECT_EQ(toolkit::mouse_releases(1, x, y), 1);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(toolkit::mouse_releases(1, x, y), 0);
  EXPECT_EQ(toolkit::mouse_presses(0, x, y), 0) << "left never pressed";

  // Pressed again in between: counted again.
  driver().set_buttons(0x00);
  driver().move_to(9, 9);
  driver().set_buttons(0x02);
  EXPECT_EQ(toolkit::mouse_presses(1, x, y), 1);
  EXPECT_EQ(x, 4) << "an odd driver column loses its lowest bit";
  EXPECT_EQ(y, 9);
}

TEST_F(Mouse, SetSensitivityPassesTheValuesUnchanged) {
  // Tracing starts after SetUp, which keeps mouse_init's own calls out of the list.
  machine_.trace().enable(true);
  toolkit::mouse_set_sensitivity(100, 0, 0xFFFF);
  machine_.trace().enable(false);
  EXPECT_EQ(driver_calls(machine_),
            (std::vector<pc::Registers>{{.ax = 0x001A, .bx = 100, .cx = 0, .dx = 0xFFFF}}));
  EXPECT_EQ(driver().state().horizontal_sensitivity, 100);
  EXPECT_EQ(driver().state().double_speed_threshold, 0xFFFF);
}

}  // namespace
