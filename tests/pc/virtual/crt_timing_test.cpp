// Input status 1 (port 0x3DA): bit 3 during the vertical retrace of a 70 Hz
// refresh, timed by the machine's virtual clock.
#include "pc/virtual/crt_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/ports.h"
#include "pc/virtual/host.h"
#include "pc/virtual/machine.h"
#include "tests/support/fake_host.h"
#include "tests/support/fresh_machine.h"

namespace {

constexpr std::uint8_t retrace = 0x08;

struct Retrace {
  std::uint64_t start_ns;
  std::uint64_t end_ns;
};

// Samples the port every `step_ns` for `duration_ns` of virtual time.
std::vector<Retrace> retraces(pc::Machine& m, std::uint64_t step_ns, std::uint64_t duration_ns) {
  std::vector<Retrace> seen;
  bool in_retrace = false;
  for (std::uint64_t t = 0; t < duration_ns; t += step_ns) {
    EXPECT_EQ(m.clock().now_ns(), t);
    const bool now = (m.in8(pc::input_status) & retrace) != 0;
    if (now && !in_retrace) {
      seen.push_back({t, 0});
    }
    if (!now && in_retrace) {
      seen.back().end_ns = t;
    }
    in_retrace = now;
    m.clock().advance_ns(step_ns);
  }
  return seen;
}

TEST(InputStatus, SeventyRetracesASecondOfVirtualTime) {
  test_support::FreshMachine m;
  test_support::FakeHost host;  // leaves the clock to the test
  m.attach(&host);
  constexpr std::uint64_t step_ns = 1000;
  const std::vector<Retrace> seen = retraces(m, step_ns, 1'000'000'000);
  m.attach(nullptr);

  ASSERT_EQ(seen.size(), 70U);
  // A refresh is 1/70 s; the retrace comes 412 of its 449 lines in and lasts
  // two lines (a line is 1/(70 * 449) s, about 31.8 us).
  constexpr double refresh_ns = 1e9 / 70;
  constexpr double line_ns = refresh_ns / 449;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const double expected_start = static_cast<double>(i) * refresh_ns + 412 * line_ns;
    EXPECT_NEAR(static_cast<double>(seen[i].start_ns), expected_start, 2 * step_ns) << i;
    EXPECT_NEAR(static_cast<double>(seen[i].end_ns - seen[i].start_ns), 2 * line_ns, 2 * step_ns)
        << i;
  }
}

TEST(InputStatus, DoesNotMoveWhileTheClockStandsStill) {
  test_support::FreshMachine m;
  test_support::FakeHost host;  // leaves the clock to the test
  m.attach(&host);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(m.in8(pc::input_status) & retrace, 0);
  }
  EXPECT_EQ(m.clock().now_ns(), 0U);
  m.attach(nullptr);
}

TEST(InputStatus, TheBaselineHostMovesTheClockOnEveryRead) {
  test_support::FreshMachine m;
  // With nothing attached, a loop waiting for the retrace must end.
  int reads = 0;
  while ((m.in8(pc::input_status) & retrace) == 0) {
    ASSERT_LT(++reads, 1000);
  }
  EXPECT_NEAR(static_cast<double>(m.clock().now_ns()), 412 * (1e9 / 70 / 449), 1e9 / 70 / 449);
}

}  // namespace

namespace {

// The last nanoseconds of a refresh are still on line 448, the last of the
// 449, and the next refresh starts again on line 0; the lines follow the
// exact 449th of a refresh, 31816.7 ns, not a rounded one.
TEST(ScanLine, EveryMomentOfARefreshIsOnOneOfItsLines) {
  const struct {
    std::uint64_t now_ns;
    std::uint64_t line;
  } cases[] = {
      {0, 0},
      {31816, 0},  // 31816.7 ns into the refresh: still the first line
      {31817, 1},
      {(412 * pc::refresh_ns + 448) / 449, 412},  // the retrace starts
      {(412 * pc::refresh_ns + 448) / 449 - 1, 411},
      {pc::refresh_ns - 331, 448},  // the rounded line time would say 449 here
      {pc::refresh_ns - 1, 448},
      {pc::refresh_ns, 0},
      {70 * pc::refresh_ns - 1, 448},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::scan_line_at(c.now_ns), c.line) << c.now_ns;
  }
  for (std::uint64_t t = 0; t < 2 * pc::refresh_ns; t += 97) {
    ASSERT_LT(pc::scan_line_at(t), pc::lines_per_refresh) << t;
  }
}

}  // namespace

namespace {

// Bit 0 of input status 1: set while the display shows no pixels, from the
// vertical blank's first line, 400, to the end of the refresh.
TEST(InputStatus, DisplayDisabledBitCoversTheVerticalBlank) {
  const struct {
    std::uint64_t line;
    bool disabled;
  } cases[] = {{0, false}, {399, false}, {400, true}, {412, true}, {448, true}};
  for (const auto& c : cases) {
    test_support::FreshMachine m;
    test_support::FakeHost still;
    m.attach(&still);
    m.clock().advance_ns((c.line * pc::refresh_ns + 448) / 449);  // the line's first moment
    EXPECT_EQ((m.in8(pc::input_status) & 0x01) != 0, c.disabled) << "line " << c.line;
    m.attach(nullptr);
  }
}

}  // namespace
