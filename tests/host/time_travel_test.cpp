// The time travel the window and the terminal share: which frame the F10
// keys ask for, and what going there asks of the machine and the pacer.
#include "host/time_travel.h"

#include <gtest/gtest.h>

#include "host/input_replay.h"
#include "pc/scan_codes.h"
#include "tests/support/fresh_machine.h"

namespace {

using host::ClockPacer;
using host::TimeTravel;

TEST(TimeTravel, TheF10KeysAskForTheFramesAroundThisOneNeverBeforeTheFirst) {
  struct Case {
    std::uint64_t now;
    bool shift;
    bool ctrl;
    std::uint64_t asked;
  };
  for (const Case& c : {Case{5, true, false, 4}, Case{1, true, false, 1}, Case{7, false, true, 107},
                        Case{150, true, true, 50}, Case{100, true, true, 1},
                        Case{101, true, true, 1}, Case{102, true, true, 2}}) {
    EXPECT_EQ(TimeTravel::frame_asked(c.now, c.shift, c.ctrl), c.asked)
        << "from " << c.now << (c.shift ? " Shift" : "") << (c.ctrl ? " Ctrl" : "");
  }
}

// Ahead: run unpaced up to the frame, then the pacer as it was and the run
// lands there, paused; the input is still recorded on the way.
TEST(TimeTravel, AFrameAheadIsRunToUnpacedAndLandedOnPaused) {
  test_support::FreshMachine machine;
  host::InputRecorder recorder(machine);
  machine.set_input_tap(&recorder);
  ClockPacer pacer(4);
  TimeTravel travel;
  ASSERT_EQ(travel.go_to(12, 10, false, machine, pacer), TimeTravel::Asked::on_the_way);
  EXPECT_EQ(pacer.slowdown(), ClockPacer::unpaced);
  EXPECT_TRUE(travel.seeking());
  EXPECT_FALSE(travel.ending());
  EXPECT_EQ(travel.at_poll(11, false, machine, pacer), TimeTravel::Poll::unshown);
  EXPECT_EQ(travel.at_poll(12, false, machine, pacer), TimeTravel::Poll::arrived);
  EXPECT_TRUE(travel.paused_on_arrival());
  EXPECT_EQ(pacer.slowdown(), 4U);
  EXPECT_EQ(travel.at_poll(13, false, machine, pacer), TimeTravel::Poll::shown);
  machine.keyboard().receive(0x1E);
  EXPECT_EQ(recorder.events().size(), 1U);
}

// Behind: the program is ended (Escape at every poll, kept out of the
// input), and after rerun() the run goes to the frame from boot.
TEST(TimeTravel, AFrameBehindEndsTheProgramUnrecordedThenRunsToItAgain) {
  test_support::FreshMachine machine;
  host::InputRecorder recorder(machine);
  machine.set_input_tap(&recorder);
  ClockPacer pacer(1);
  TimeTravel travel;
  ASSERT_EQ(travel.go_to(9, 10, false, machine, pacer), TimeTravel::Asked::on_the_way);
  EXPECT_TRUE(travel.ending());
  EXPECT_EQ(travel.rerun_to(), 9U);
  EXPECT_EQ(travel.at_poll(10, false, machine, pacer), TimeTravel::Poll::unshown);
  EXPECT_EQ(machine.keyboard().data(), pc::scan::escape);
  EXPECT_TRUE(recorder.events().empty()) << "the Escape that ends it is no input of the run's";
  travel.rerun();
  EXPECT_FALSE(travel.ending());
  EXPECT_EQ(travel.rerun_to(), 0U);
  for (std::uint64_t poll = 1; poll < 9; ++poll) {
    EXPECT_EQ(travel.at_poll(poll, false, machine, pacer), TimeTravel::Poll::unshown) << poll;
  }
  EXPECT_EQ(travel.at_poll(9, false, machine, pacer), TimeTravel::Poll::arrived);
  EXPECT_EQ(pacer.slowdown(), 1U);
}

TEST(TimeTravel, ThisFrameARecordingAndAnEndingRunStopTheWay) {
  test_support::FreshMachine machine;
  ClockPacer pacer(1);
  TimeTravel travel;
  EXPECT_EQ(travel.go_to(10, 10, false, machine, pacer), TimeTravel::Asked::here);
  EXPECT_EQ(travel.go_to(0, 1, false, machine, pacer), TimeTravel::Asked::here);
  EXPECT_EQ(travel.go_to(9, 10, true, machine, pacer), TimeTravel::Asked::recording);
  EXPECT_FALSE(travel.seeking() || travel.ending());
  EXPECT_EQ(pacer.slowdown(), 1U);
  // A recording goes forward, and a close on the way lands where the run is.
  ASSERT_EQ(travel.go_to(500, 10, true, machine, pacer), TimeTravel::Asked::on_the_way);
  EXPECT_EQ(travel.at_poll(11, true, machine, pacer), TimeTravel::Poll::arrived);
}

}  // namespace
