// fast::main against demo::main: the same requests of the machine (ports,
// interrupts, memory reads, in the same order), the same screen, DAC and
// generator state at the end, and the same number of keyboard polls; and
// with 1 to 16 threads the same screen, heat field and generator at every
// frame's poll through the places where the blur window changes between
// drawn with its frame and drawn in order. (The thread counts cross the
// pipeline's thresholds: the program's thread drawing at once beside up to
// three helpers, counts of the draws ahead beside four or more, 16 slots
// up to six helpers and 32 beside fourteen or more.)
#include "fast/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <tuple>
#include <vector>

#include "demo/driver.h"
#include "demo/frame_params.h"
#include "demo/heat_field.h"
#include "effects/blur_window.h"
#include "fast/panel.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace {

constexpr std::uint8_t escape_make = 0x01;

// What the program shows the world at a frame's poll.
struct FrameDigest {
  std::uint64_t screen = 0;
  std::uint64_t heat = 0;
  std::uint32_t state = 0;
  bool operator==(const FrameDigest&) const = default;
};

// FNV-1a over eight-byte words, the last one padded with zeros.
std::uint64_t digest(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t h = 0xCBF29CE484222325U;
  for (std::size_t i = 0; i < size; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + i, std::min<std::size_t>(8, size - i));
    h = (h ^ word) * 0x100000001B3U;
  }
  return h;
}

// Holds Escape down from the Nth poll on; where asked, keeps a digest of
// every frame.
class CountingHost final : public pc::Host {
 public:
  explicit CountingHost(std::size_t frames, std::vector<FrameDigest>* digests = nullptr)
      : frames_(frames), digests_(digests) {}
  void keyboard_poll(pc::Machine& machine) override {
    if (digests_ != nullptr) {
      const auto video = machine.video_memory();
      digests_->push_back({.screen = digest(video.data(), video.size()),
                           .heat = digest(demo::HeatField, demo::heat_field_allocation),
                           .state = toolkit::random_state()});
    }
    if (++polls == frames_) {
      machine.keyboard().receive(escape_make);
    }
  }
  void retrace_poll(pc::Machine& /*machine*/) override {}
  void wait_for_key(pc::Machine& /*machine*/) override {}
  std::size_t polls = 0;

 private:
  std::size_t frames_;
  std::vector<FrameDigest>* digests_;
};

struct ProgramRun {
  std::vector<pc::TraceEvent> trace;
  std::vector<std::uint8_t> video;
  std::vector<std::uint8_t> dac;
  std::uint32_t state = 0;
  std::size_t polls = 0;
  int status = -1;
};

ProgramRun run(const std::function<int()>& program, std::uint32_t ticks, std::size_t frames) {
  test_support::FreshMachine machine({.tick_count = ticks});
  CountingHost host(frames);
  machine.attach(&host);
  machine.trace().enable(true);
  ProgramRun r;
  r.status = program();
  machine.trace().enable(false);
  machine.attach(nullptr);
  r.trace = machine.trace().events();
  machine.trace().clear();
  r.video.assign(machine.video_memory().begin(), machine.video_memory().end());
  r.dac.assign(machine.dac().levels().begin(), machine.dac().levels().end());
  r.state = toolkit::random_state();
  r.polls = host.polls;
  return r;
}

// Tick counts, and the helper threads beside the program's own.
class FastDriver : public ::testing::TestWithParam<std::tuple<std::uint32_t, unsigned>> {};

TEST_P(FastDriver, SameMachineRequestsAndPicturesAsTheLiteralDriver) {
  constexpr std::size_t frames = 200;
  const auto [ticks, helpers] = GetParam();
  const ProgramRun literal = run(demo::main, ticks, frames);
  const ProgramRun fast_run =
      run([h = helpers] { return fast::main_with_helpers(h); }, ticks, frames);
  EXPECT_EQ(fast_run.status, literal.status);
  EXPECT_EQ(fast_run.polls, frames);
  EXPECT_EQ(literal.polls, frames);
  EXPECT_EQ(fast_run.state, literal.state);
  EXPECT_TRUE(fast_run.dac == literal.dac);
  EXPECT_TRUE(fast_run.video == literal.video);
  EXPECT_GT(literal.trace.size(), frames);  // a poll a frame, at least
  ASSERT_EQ(fast_run.trace.size(), literal.trace.size());
  for (std::size_t i = 0; i < fast_run.trace.size(); ++i) {
    ASSERT_EQ(fast_run.trace[i], literal.trace[i]) << "request " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(TicksAndHelpers, FastDriver,
                         ::testing::Combine(::testing::Values(0U, 0xC0000000U, 0xFFFFFFFFU),
                                            ::testing::Values(0U, 1U, 3U, 9U)));

TEST(FastDriverEscape, EscapeHeldAtTheStartDrawsOneFrame) {
  for (const unsigned helpers : {0U, 3U}) {
    const ProgramRun fast_run = run([helpers] { return fast::main_with_helpers(helpers); }, 7, 1);
    EXPECT_EQ(fast_run.status, demo::exit_escape);
    EXPECT_EQ(fast_run.polls, 1U);
  }
}

std::vector<FrameDigest> digests_of(const std::function<int()>& program, std::uint32_t ticks,
                                    std::size_t frames) {
  test_support::FreshMachine machine({.tick_count = ticks});
  std::vector<FrameDigest> digests;
  digests.reserve(frames);
  CountingHost host(frames, &digests);
  machine.attach(&host);
  program();
  machine.attach(nullptr);
  return digests;
}

// How frame f's blur window is drawn, from the frame clock the driver
// starts with at tick count `ticks`.
enum class Blur { with_its_frame, after_the_last, reading_its_own };

struct Course {
  std::vector<Blur> blurs;
  std::size_t changes = 0;  // between drawn with its frame and not
};

Blur blur_of(float clock) {
  const demo::FrameParams p = demo::compute_frame_params(clock);
  if (fast::blur_reads_own_output(p.blur_x, p.blur_y)) {
    return Blur::reading_its_own;
  }
  return fast::blur_reads_nothing_earlier(p.blur_x, p.blur_y) ? Blur::with_its_frame
                                                              : Blur::after_the_last;
}

// The frames up to a few past the point where, after the first 16 (drawn
// before any helper starts), each way of drawing the blur has come and the
// blur has changed both to and from drawn with its frame.
// The frame clock of the first frame at tick count `ticks`.
float first_clock(std::uint32_t ticks) {
  // The driver's draws before the clock's: the heat field's.
  std::vector<std::uint8_t> heat(demo::heat_field_allocation);
  demo::HeatField = heat.data();
  toolkit::seed_random(ticks);
  demo::init_heat_field();
  demo::HeatField = nullptr;
  return static_cast<float>(static_cast<double>(toolkit::rand32()) / 65536.0);
}

Course course_of(std::uint32_t ticks) {
  float clock = first_clock(ticks);
  Course c;
  bool seen[3] = {false, false, false};
  bool to_frame = false;
  bool from_frame = false;
  constexpr std::size_t before_helpers = 16;
  constexpr std::size_t after = 8;
  std::size_t last_needed = 0;
  for (std::size_t f = 0; f < 4000 && (last_needed == 0 || f <= last_needed + after); ++f) {
    const Blur b = blur_of(clock);
    clock += 1.0F;
    if (f > before_helpers) {
      const bool with = b == Blur::with_its_frame;
      const bool was_with = c.blurs.back() == Blur::with_its_frame;
      if (with != was_with) {
        ++c.changes;
        (with ? to_frame : from_frame) = true;
      }
      seen[static_cast<int>(b)] = true;
      if (last_needed == 0 && seen[0] && seen[1] && seen[2] && to_frame && from_frame) {
        last_needed = f;
      }
    }
    c.blurs.push_back(b);
  }
  return c;
}

class FastDriverFrames : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FastDriverFrames, EveryFrameAsTheLiteralDriverOnOneToSixteenThreads) {
  const std::uint32_t ticks = GetParam();
  const Course course = course_of(ticks);
  ASSERT_LT(course.blurs.size(), 4000U) << "no run through every way of drawing the blur";
  EXPECT_GE(course.changes, 2U);
  const std::size_t frames = course.blurs.size();
  const std::vector<FrameDigest> literal = digests_of(demo::main, ticks, frames);
  ASSERT_EQ(literal.size(), frames);
  for (const unsigned threads : {1U, 2U, 3U, 4U, 5U, 8U, 16U}) {
    const std::vector<FrameDigest> fast_run =
        digests_of([threads] { return fast::main_with_helpers(threads - 1); }, ticks, frames);
    ASSERT_EQ(fast_run.size(), frames) << threads << " threads";
    for (std::size_t f = 0; f < frames; ++f) {
      ASSERT_EQ(fast_run[f], literal[f]) << threads << " threads, frame " << f << " of " << frames
                                         << ", blur " << static_cast<int>(course.blurs[f]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, FastDriverFrames, ::testing::Values(0U, 12345U, 0xFFFFFFFFU));

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t long_run = 20000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t long_run = 20000;
#else
constexpr std::size_t long_run = 100200;
#endif
#else
constexpr std::size_t long_run = 100200;
#endif

// At a frame's poll, its blur window against the literal blur_window run
// on the same screen with the window as the frame before left it: at every
// frame within three of a change in how the blur is drawn, and at every
// 97th. Holds Escape down from the Nth poll on.
class BlurCheckingHost final : public pc::Host {
 public:
  BlurCheckingHost(std::size_t frames, float clock) : frames_(frames), clock_(clock) {
    for (std::size_t f = 0; f < frames; ++f) {
      blurs_.push_back(blur_of(clock));
      clock += 1.0F;
    }
  }
  void keyboard_poll(pc::Machine& machine) override {
    const std::size_t f = polls++;
    const auto video = machine.video_memory();
    if (f > 0 && checked(f)) {
      check(f, video);
    }
    for (std::size_t r = 0; r < window; ++r) {
      std::memcpy(last_window_.data() + r * window, video.data() + r * width + window_x, window);
    }
    clock_ += 1.0F;
    if (polls == frames_) {
      machine.keyboard().receive(escape_make);
    }
  }
  void retrace_poll(pc::Machine& /*machine*/) override {}
  void wait_for_key(pc::Machine& /*machine*/) override {}

  std::size_t polls = 0;
  std::size_t checks = 0;
  std::size_t with_frame = 0;  // checked frames whose blur was drawn with its frame
  std::vector<std::size_t> wrong;

 private:
  static constexpr std::size_t width = 320;
  static constexpr std::size_t window_x = 256;
  static constexpr std::size_t window = 64;

  [[nodiscard]] bool checked(std::size_t f) const {
    const std::size_t from = f < 3 ? 0 : f - 3;
    const std::size_t to = std::min(f + 3, frames_ - 1);
    for (std::size_t g = from; g < to; ++g) {
      if ((blurs_[g] == Blur::with_its_frame) != (blurs_[g + 1] == Blur::with_its_frame)) {
        return true;
      }
    }
    return f % 97 == 0;
  }

  void check(std::size_t f, std::span<const std::uint8_t> video) {
    std::memcpy(screen_.data(), video.data(), screen_.size());
    for (std::size_t r = 0; r < window; ++r) {
      std::memcpy(screen_.data() + r * width + window_x, last_window_.data() + r * window, window);
    }
    const toolkit::Page saved = toolkit::draw_page;
    toolkit::draw_page = toolkit::Page(screen_.data(), toolkit::page_bytes);
    const demo::FrameParams p = demo::compute_frame_params(clock_);
    effects::blur_window(p.blur_x, p.blur_y, static_cast<std::uint16_t>(p.blur_x + 64),
                         static_cast<std::uint16_t>(p.blur_y + 64), 256, 0);
    toolkit::draw_page = saved;
    ++checks;
    with_frame += blurs_[f] == Blur::with_its_frame ? 1U : 0U;
    if (!std::equal(screen_.begin(), screen_.end(), video.begin())) {
      wrong.push_back(f);
    }
  }

  std::size_t frames_;
  float clock_;
  std::vector<Blur> blurs_;
  std::vector<std::uint8_t> last_window_ = std::vector<std::uint8_t>(window * window);
  std::vector<std::uint8_t> screen_ = std::vector<std::uint8_t>(toolkit::page_bytes);
};

class FastDriverLongRun : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FastDriverLongRun, BlurWindowsAsTheLiteralBlurOnEightThreads) {
  const std::uint32_t ticks = GetParam();
  test_support::FreshMachine machine({.tick_count = ticks});
  BlurCheckingHost host(long_run, first_clock(ticks));
  machine.attach(&host);
  fast::main_with_helpers(7);
  machine.attach(nullptr);
  EXPECT_EQ(host.polls, long_run);
  EXPECT_GT(host.checks, long_run / 97);
  EXPECT_GT(host.with_frame, 0U);
  EXPECT_LT(host.with_frame, host.checks);
  EXPECT_TRUE(host.wrong.empty()) << host.wrong.size() << " frames, the first "
                                  << (host.wrong.empty() ? 0 : host.wrong[0]);
}

INSTANTIATE_TEST_SUITE_P(Ticks, FastDriverLongRun, ::testing::Values(0U, 12345U, 0xFFFFFFFFU));

}  // namespace
