#include "demo/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "colour/colour_index.h"
#include "demo/heat_field.h"
#include "effects/buffers.h"
#include "tests/support/fake_host.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/random.h"

namespace {

constexpr std::uint8_t escape_make = 0x01;
constexpr std::uint8_t escape_break = 0x81;
constexpr std::uint8_t a_make = 0x1E;
constexpr std::uint32_t boot_ticks = 12345;

// A front end that plays a script of key bytes, one list per poll, and
// notes what it saw at the first poll.
struct ScriptedHost {
  explicit ScriptedHost(std::vector<std::vector<std::uint8_t>> script) {
    host.on_keyboard_poll = [this, script = std::move(script)](pc::Machine& machine) {
      if (polls == 0) {
        state_at_first_poll = toolkit::random_state();
        heat_field_live = demo::HeatField != nullptr;
      }
      if (polls < script.size()) {
        for (const std::uint8_t byte : script[polls]) {
          machine.keyboard().receive(byte);
        }
      }
      ++polls;
      // Whatever the script says, a run must end.
      if (polls >= 1000) {
        machine.keyboard().receive(escape_make);
      }
    };
  }
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  test_support::FakeHost host;
  std::size_t polls = 0;
  std::uint32_t state_at_first_poll = 0;
  bool heat_field_live = false;
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_machine(); }
  // The one before goes first: bindings end in the order they began.
  void fresh_machine() {
    machine_.reset();
    machine_.emplace(pc::BootConfig{.tick_count = boot_ticks});
  }
  void TearDown() override {
    machine_->attach(nullptr);
    demo::set_allocator({});
  }
  int run(ScriptedHost& scripted) {
    machine_->attach(&scripted.host);
    return demo::main();
  }
  std::optional<test_support::FreshMachine> machine_;
};

TEST_F(DriverTest, EscapeHeldAtTheStartDrawsExactlyOneFrame) {
  machine_->keyboard().receive(escape_make);
  ScriptedHost host({});
  EXPECT_EQ(run(host), demo::exit_escape);
  EXPECT_EQ(host.polls, 1U);
}

// Escape counts only while its make code is the controller's last byte at
// the moment of a poll.
TEST_F(DriverTest, EscapeIsSeenOnlyAsTheLastByteAtAPoll) {
  const struct {
    const char* what;
    std::vector<std::vector<std::uint8_t>> script;
    std::size_t polls;
  } cases[] = {
      {"held from the second poll", {{}, {escape_make}}, 2},
      {"pressed and released between polls", {{escape_make, escape_break}, {}, {escape_make}}, 3},
      {"followed by another key's make code", {{escape_make, a_make}, {escape_make}}, 2},
      {"followed by another key's break code",
       {{escape_make, a_make | 0x80}, {}, {escape_make}},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_machine();
    ScriptedHost host(c.script);
    EXPECT_EQ(run(host), demo::exit_escape);
    EXPECT_EQ(host.polls, c.polls);
  }
}

// The generator is shared; set-up draws 126 + 1 values, a frame 3 per
// gradient pixel and then 126 for the heat source, in that order. Replaying
// that sequence by hand must land on the state the first poll sees.
TEST_F(DriverTest, RandomDrawsComeInTheStatedOrder) {
  toolkit::seed_random(boot_ticks);
  for (int i = 0; i < 126 + 1; ++i) {
    toolkit::rand32();
  }
  for (int i = 0; i < 3 * 128 * 64; ++i) {
    toolkit::rand_below(0x60000);
  }
  for (int i = 0; i < 126; ++i) {
    toolkit::rand_below(16);
  }
  const std::uint32_t expected = toolkit::random_state();

  machine_->keyboard().receive(escape_make);
  ScriptedHost host({});
  run(host);
  EXPECT_EQ(host.state_at_first_poll, expected);
  EXPECT_TRUE(host.heat_field_live);  // the buffers live until the loop ends
}

// Set-up reaches the machine in this order: the tick count, the mode set,
// the palette load (index, then one block of 768 bytes); then one keyboard
// read per frame and nothing else.
TEST_F(DriverTest, SetUpTalksToTheMachineInOrder) {
  machine_->trace().enable(true);
  ScriptedHost host({{}, {}, {escape_make}});
  run(host);
  machine_->trace().enable(false);
  using pc::TraceKind;
  const std::vector<pc::TraceEvent> expected = {
      {.kind = TraceKind::memory_read, .address = 0x6C, .value = 4, .segment = 0x40},
      {.kind = TraceKind::interrupt, .address = 0x10, .registers = {.ax = 0x0013}},
      {.kind = TraceKind::port_write, .address = 0x3C8, .value = 0},
      {.kind = TraceKind::block_write, .address = 0x3C9, .value = 768},
      {.kind = TraceKind::port_read, .address = 0x60, .value = 0xAA},
      {.kind = TraceKind::port_read, .address = 0x60, .value = 0xAA},
      {.kind = TraceKind::port_read, .address = 0x60, .value = escape_make},
  };
  EXPECT_EQ(machine_->trace().events(), expected);
  EXPECT_EQ(machine_->video_bios().mode(), pc::VideoMode::graphics_320x200);
}

// The allocations, in order, as the allocator sees them; the nth one fails.
std::vector<std::size_t> requested;
std::size_t fail_at = 0;

void* failing_allocator(std::size_t bytes) {
  requested.push_back(bytes);
  return requested.size() == fail_at ? nullptr : std::malloc(bytes);
}

TEST_F(DriverTest, EachAllocationFailureEndsWithNothingDrawnAndAFailureStatus) {
  for (fail_at = 1; fail_at <= 5; ++fail_at) {
    SCOPED_TRACE(fail_at);
    fresh_machine();
    std::fill_n(machine_->video_memory().begin(), 64000, 0x5A);
    requested.clear();
    demo::set_allocator({.allocate = failing_allocator});
    ScriptedHost host({});
    EXPECT_EQ(run(host), demo::exit_out_of_memory);
    EXPECT_EQ(host.polls, 0U);
    EXPECT_EQ(requested.size(), fail_at);
    EXPECT_EQ(machine_->video_bios().mode(), pc::VideoMode::graphics_320x200);
    // The mode set cleared the screen and nothing was drawn after it.
    const auto screen = machine_->video_memory().first(64000);
    EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](std::uint8_t b) { return b == 0; }));
    // What was obtained is given back.
    EXPECT_EQ(effects::ShadeTable, nullptr);
    EXPECT_EQ(demo::HeatField, nullptr);
    EXPECT_EQ(colour::BucketList, nullptr);
    EXPECT_EQ(effects::Palette, nullptr);
    EXPECT_EQ(colour::BucketEnds, nullptr);
  }
  // Shade table, heat field (with its guard byte), bucket list, palette,
  // bucket ends.
  EXPECT_EQ(requested, (std::vector<std::size_t>{16384, 8449, 4096, 768, 1024}));
}

// What the allocator handed out, by address, and what came back, in order.
std::vector<std::pair<void*, std::size_t>> handed_out;
std::vector<std::size_t> released;

void* counting_allocate(std::size_t bytes) {
  void* buffer = std::malloc(bytes);
  handed_out.emplace_back(buffer, bytes);
  return buffer;
}

void counting_release(void* buffer) {
  for (const auto& [address, bytes] : handed_out) {
    if (address == buffer) {
      released.push_back(bytes);
    }
  }
  std::free(buffer);
}

// Every buffer goes back through the allocator's own release, in the order
// bucket ends, palette, bucket list, heat field, shade table.
TEST_F(DriverTest, BuffersGoBackThroughThePairedReleaseInOrder) {
  handed_out.clear();
  released.clear();
  demo::set_allocator({.allocate = counting_allocate, .release = counting_release});
  ScriptedHost host(std::vector<std::vector<std::uint8_t>>{{escape_make}});
  EXPECT_EQ(run(host), demo::exit_escape);
  EXPECT_EQ(released, (std::vector<std::size_t>{1024, 768, 4096, 8449, 16384}));
}

}  // namespace
