// The mouse driver, int 0x33, in the 640 x 200 coordinates of mode 0x13.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"

namespace {

// Exercises the mouse driver from both sides: the program's, through int 0x33 with a function
// number in ax, and the front end's, through move_to and set_buttons. The mouse helper makes a
// call with the registers not given at zero, and position reads the pointer back from cx and dx of
// function 0x03. Where the answers don't show enough, tests look at the driver's state directly.
// Function 0x00 comes first where a test counts on the reset defaults.
pc::Registers mouse(pc::Machine& m, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
  return m.interrupt(pc::Vector::mouse_driver, {.ax = ax, .bx = bx, .cx = cx, .dx = dx});
}

struct Position {
  std::uint16_t x, y;
  bool operator==(const Position&) const = default;
};

// GoogleTest finds this operator when a comparison fails and prints the coordinates instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Position& p) {
  return os << '(' << p.x << ", " << p.y << ')';
}

Position position(pc::Machine& m) {
  const pc::Registers out = mouse(m, 0x03);
  return {out.cx, out.dx};
}

TEST(MouseDriver, ResetReportsAMouseAndRestoresTheDefaults) {
  test_support::FreshMachine m;
  // Limits, sensitivity, place and buttons all leave their defaults here, so the reset has
  // something to undo.
  mouse(m, 0x07, 0, 100, 200);
  mouse(m, 0x1A, 0, 10, 20);
  m.mouse().move_to(150, 50);
  m.mouse().set_buttons(0x01);

  const pc::Registers out = mouse(m, 0x00);
  EXPECT_EQ(out.ax, 0xFFFF);
  EXPECT_EQ(out.bx, 3) << "buttons";
  EXPECT_EQ(position(m), (Position{320, 100})) << "the centre of the virtual screen";
  const pc::MouseDriver::State& s = m.mouse().state();
  EXPECT_EQ(s.min_x, 0);
  EXPECT_EQ(s.max_x, 639);
  EXPECT_EQ(s.min_y, 0);
  EXPECT_EQ(s.max_y, 199);
  EXPECT_LT(s.pointer_level, 0) << "hidden";
  EXPECT_EQ(s.presses[0].count, 0) << "counters cleared";
  // Reset clears the counted presses but not the buttons' present state, which follows the front
  // end.
  EXPECT_EQ(mouse(m, 0x03).bx, 0x01) << "the button is still down";
}

TEST(MouseDriver, WithoutAMouseFunctionZeroAnswersZero) {
  test_support::FreshMachine m({.mouse_installed = false});
  EXPECT_EQ(mouse(m, 0x00).ax, 0);
  // Nothing else answers either: every call comes back as it went in.
  const pc::MouseDriver::State before = m.mouse().state();
  for (const std::uint16_t function :
       std::initializer_list<std::uint16_t>{0x02, 0x03, 0x04, 0x05, 0x07, 0x08, 0x1A}) {
    const pc::Registers in{.ax = function, .bx = 1, .cx = 2, .dx = 3};
    EXPECT_EQ(m.interrupt(pc::Vector::mouse_driver, in), in) << function;
  }
  // The copy in before was taken ahead of the calls. Functions 0x04, 0x07 and 0x1A would have
  // changed these fields with a mouse installed, so equality shows that the calls did nothing, not
  // just that they answered nothing.
  EXPECT_EQ(m.mouse().state().x, before.x);
  EXPECT_EQ(m.mouse().state().min_x, before.min_x);
  EXPECT_EQ(m.mouse().state().horizontal_sensitivity, before.horizontal_sensitivity);
  // Booting with a mouse brings it back.
  m.boot();
  EXPECT_EQ(mouse(m, 0x00).ax, 0xFFFF);
}

TEST(MouseDriver, HidePointerCountsDown) {
  test_support::FreshMachine m;
  mouse(m, 0x00);
  mouse(m, 0x01);
  EXPECT_EQ(m.mouse().state().pointer_level, 0) << "shown";
  mouse(m, 0x02);
  mouse(m, 0x02);
  // Level 0 is shown and below 0 hidden; each hide takes one off, so two hides from 0 leave -2.
  EXPECT_EQ(m.mouse().state().pointer_level, -2);
}

TEST(MouseDriver, HidePointerSaturatesInsteadOfWrappingIntoShown) {
  test_support::FreshMachine m;
  mouse(m, 0x00);
  // A signed 16-bit count that wrapped would turn positive after 32768 steps below zero, so 40000
  // hides go past that point.
  for (int i = 0; i < 40000; ++i) {
    mouse(m, 0x02);
    ASSERT_LT(m.mouse().state().pointer_level, 0) << "after " << i + 1 << " hides";
  }
  mouse(m, 0x01);
  EXPECT_LT(m.mouse().state().pointer_level, 0) << "one show does not undo 40000 hides";
}

TEST(MouseDriver, PositionAndButtons) {
  test_support::FreshMachine m;
  mouse(m, 0x00);
  m.mouse().move_to(639, 199);
  // Bits 0 and 2: left and middle, without right.
  m.mouse().set_buttons(0x05);
  const pc::Registers out = mouse(m, 0x03);
  EXPECT_EQ(out.bx, 0x05);
  EXPECT_EQ((Position{out.cx, out.dx}), (Position{639, 199}));

  mouse(m, 0x04, 0, 321, 7);
  EXPECT_EQ(position(m), (Position{321, 7}));
  // Set position keeps within the limits.
  mouse(m, 0x04, 0, 700, 0xFFFF);  // y = -1
  // 700 is cut to 639. 0xFFFF counts as signed, so it is cut to 0; read as unsigned it would have
  // ended at 199.
  EXPECT_EQ(position(m), (Position{639, 0}));
}

TEST(MouseDriver, LimitsConfineThePointer) {
  test_support::FreshMachine m;
  mouse(m, 0x00);
  mouse(m, 0x04, 0, 600, 190);
  mouse(m, 0x07, 0, 0, 638);
  mouse(m, 0x08, 0, 0, 199);
  // Limits that already hold the pointer don't move it: 600 lies in 0..638 and 190 in 0..199.
  EXPECT_EQ(position(m), (Position{600, 190}));
  mouse(m, 0x07, 0, 100, 200);
  mouse(m, 0x08, 0, 150, 20);  // minimum and maximum swapped: taken in order
  // 600 is cut to 200 and 190 to 150 with no move from the front end in between.
  EXPECT_EQ(position(m), (Position{200, 150})) << "moved into the new window at once";
  const pc::MouseDriver::State& s = m.mouse().state();
  EXPECT_EQ(s.min_y, 20);
  EXPECT_EQ(s.max_y, 150);
  m.mouse().move_to(0, 0);  // the front end's mouse moves past the window
  EXPECT_EQ(position(m), (Position{100, 20}));
}

TEST(MouseDriver, PressAndReleaseCountersAreClearedByReading) {
  test_support::FreshMachine m;
  mouse(m, 0x00);
  m.mouse().move_to(100, 50);
  m.mouse().set_buttons(0x01);  // left down at (100, 50)
  m.mouse().move_to(200, 60);
  m.mouse().set_buttons(0x00);  // left up at (200, 60)
  m.mouse().set_buttons(0x01);  // and down again
  m.mouse().move_to(300, 70);
  m.mouse().set_buttons(0x03);  // right down at (300, 70)

  pc::Registers out = mouse(m, 0x05, 0);
  EXPECT_EQ(out.ax, 0x03) << "button word";
  EXPECT_EQ(out.bx, 2) << "left presses";
  // The driver keeps the place of the press itself, not the pointer's present place, which is
  // (300, 70) by now.
  EXPECT_EQ((Position{out.cx, out.dx}), (Position{200, 60})) << "the last press";
  out = mouse(m, 0x05, 0);
  EXPECT_EQ(out.bx, 0) << "cleared by the first read";
  EXPECT_EQ((Position{out.cx, out.dx}), (Position{200, 60})) << "the place is kept";

  out = mouse(m, 0x06, 0);
  // Releases have a counter of their own, which the two reads of the presses left alone.
  EXPECT_EQ(out.bx, 1);
  EXPECT_EQ((Position{out.cx, out.dx}), (Position{200, 60}));
  EXPECT_EQ(mouse(m, 0x06, 0).bx, 0);

  out = mouse(m, 0x05, 1);
  // Counters are kept per button: reading the left's did not clear the right's.
  EXPECT_EQ(out.bx, 1);
  EXPECT_EQ((Position{out.cx, out.dx}), (Position{300, 70}));
  EXPECT_EQ(mouse(m, 0x05, 2).bx, 0) << "middle never pressed";
  EXPECT_EQ(mouse(m, 0x05, 7).bx, 0) << "no such button";
}

TEST(MouseDriver, Sensitivity) {
  test_support::FreshMachine m;
  mouse(m, 0x00);
  pc::Registers out = mouse(m, 0x1B);
  EXPECT_EQ(out.bx, 50);
  EXPECT_EQ(out.cx, 50);
  EXPECT_EQ(out.dx, 50);
  // Three different values, so that registers mixed up in either call would show.
  mouse(m, 0x1A, 32, 33, 16);
  out = mouse(m, 0x1B);
  EXPECT_EQ(out.bx, 32);
  EXPECT_EQ(out.cx, 33);
  EXPECT_EQ(out.dx, 16);
}

}  // namespace
