/*
 * Pins the text of the progress line first, then what the bar writes to stderr during a run. The
 * helper below calls the formatter with a buffer of chosen size, and the drawing test uses the
 * same helper for its expected text, so a change of wording shows in the format tests alone. An
 * enabled bar redraws one line with carriage returns and must be finished to wipe it, while a
 * disabled one stays silent throughout. The last test checks that silence on the real program.
 */
#include "host/desktop/run/progress_bar.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"
#include "tests/support/subprocess.h"

namespace {

// The room must not exceed 128, the size of the array the span is cut from.
std::string format(const host::Progress& progress, std::size_t room = 128) {
  std::array<char, 128> line{};
  const std::size_t n = host::format_progress(progress, std::span(line).first(room));
  return {line.data(), n};
}

TEST(ProgressFormat, ShowsFramesRateAndTimeLeft) {
  // The bar has 24 cells and rounds down: 699 of 700 fills 23. Time left rounds up: 9999 frames at
  // 0.5 fps are 19998 s, or 5:33:18. A rate of 0 shows dashes, and 9 frames of 7 are held to 7.
  const struct {
    host::Progress progress;
    const char* line;
  } cases[] = {
      {{0, 700, 0.0}, "[........................]   0/700 frames  -- fps  -:-- left"},
      {{1, 700, 0.0}, "[........................]   1/700 frames  -- fps  -:-- left"},
      // 3.5 s left show as 4: the line never claims the end before it comes
      {{350, 700, 100.0}, "[############............] 350/700 frames  100.0 fps  0:04 left"},
      {{699, 700, 351.26}, "[#######################.] 699/700 frames  351.3 fps  0:01 left"},
      {{700, 700, 351.26}, "[########################] 700/700 frames  351.3 fps  0:00 left"},
      {{9, 7, 10.0}, "[########################] 7/7 frames  10.0 fps  0:00 left"},
      {{1, 10000, 0.5}, "[........................]     1/10000 frames  0.5 fps  5:33:18 left"},
      {{60, 3660, 1.0}, "[........................]   60/3660 frames  1.0 fps  1:00:00 left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format(c.progress), c.line);
  }
}

TEST(ProgressFormat, IsCutToTheRoomGiven) {
  // One character of the room is kept back, so 11 gives 10 characters and 1 gives none.
  EXPECT_EQ(format({350, 700, 100.0}, 11), "[#########");
  EXPECT_EQ(format({350, 700, 100.0}, 1), "");
  EXPECT_EQ(format({350, 700, 100.0}, 0), "");
}

TEST(ProgressBar, DrawsInPlaceAndClearsItsLine) {
  test_support::FreshMachine machine;
  host::ProgressBar bar(3, true);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    bar.frame_drawn(machine, 0);
  }
  bar.finish();
  const std::string err = testing::internal::GetCapturedStderr();
  // The first frame is shown at once; later ones only after a tenth of a second.
  std::string first(1, '\r');
  // One frame gives no interval to measure, so the rate is still 0.
  first += format({1, 3, 0.0});
  ASSERT_EQ(err.substr(0, first.size()), first);
  // Cleared with blanks over the longest line shown, the cursor back at its start.
  ASSERT_EQ(err.back(), '\r');
  // Starts just before the final carriage return and walks back over the blanks to whatever
  // precedes them.
  const std::size_t blanks_from = err.find_last_not_of(' ', err.size() - 2);
  ASSERT_NE(blanks_from, std::string::npos);
  EXPECT_EQ(err[blanks_from], '\r');
  // The left side is the number of blanks; the right is the line's length without its leading
  // carriage return.
  EXPECT_GE(err.size() - 2 - blanks_from, first.size() - 1);
  EXPECT_EQ(err.find('\n'), std::string::npos);
}

TEST(ProgressBar, SaysNothingWhenDisabled) {
  test_support::FreshMachine machine;
  host::ProgressBar bar(2, false);
  testing::internal::CaptureStderr();
  bar.frame_drawn(machine, 0);
  bar.frame_drawn(machine, 0);
  bar.finish();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ProgressBar, HeadlessRecordingSaysNothingWhenStderrIsAFile) {
  const test_support::ScratchFolder folder;
  const auto finished = test_support::run_program(
      {MODE13_BINARY, "--headless", "--frames", "30", "--record", "quiet.gif"}, folder.path());
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.err, "");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"quiet.gif"});
}

}  // namespace
