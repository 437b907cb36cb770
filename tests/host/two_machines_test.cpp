// Two demonstrations in one test, each on a machine of its own, checked
// against the independent reference runs.
//
// The machine is bound to a thread, but the demonstration's buffers (the
// shade table, the heat field, the colour index, the palette) and the
// toolkit's draw page and random state are the program's, one of each, as
// the system defines them: in one process two demonstrations run one after
// another, on any threads; side by side, the second one runs in a process
// of its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "demo/driver.h"
#include "fast/driver.h"
#include "host/headless_host.h"
#include "host/screen_image.h"
#include "pc/virtual/machine_binding.h"
#include "tests/support/sha256.h"
#include "tests/support/subprocess.h"

namespace {

constexpr const char* ticks12345_frames100 =
    "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83";
constexpr const char* ticks0_frames1000 =
    "edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b";

// `program` for exactly `frames` frames on `machine`, bound to the calling
// thread for the run.
int run_on(pc::Machine& machine, std::uint32_t ticks, std::uint32_t frames, int (*program)()) {
  const pc::MachineBinding binding(machine);
  machine.boot({.tick_count = ticks});
  host::HeadlessHost front_end(frames, 70, {}, nullptr);
  machine.attach(&front_end);
  const int status = program();
  machine.attach(nullptr);
  return status;
}

std::string dump_sha256(pc::Machine& machine) {
  std::array<std::uint8_t, host::dump_bytes> dump{};
  host::dump_into({machine.video_memory().first(host::screen_bytes), machine.dac().levels()}, dump);
  return test_support::sha256_hex(dump);
}

int fast_program() {
  return fast::main_with_helpers(2);
}

// Each run on its own thread and its own machine, the second after the
// first has ended; the first machine is read only after the second run, so
// nothing of the second reached it.
TEST(TwoMachines, OneAfterAnotherOnTwoThreadsEachGivesItsReferenceDump) {
  const auto first = std::make_unique<pc::Machine>();
  const auto second = std::make_unique<pc::Machine>();
  int first_status = -1;
  int second_status = -1;
  std::thread([&] { first_status = run_on(*first, 12345, 100, demo::main); }).join();
  std::thread([&] { second_status = run_on(*second, 0, 1000, fast_program); }).join();
  EXPECT_EQ(first_status, demo::exit_escape);
  EXPECT_EQ(second_status, demo::exit_escape);
  EXPECT_EQ(dump_sha256(*first), ticks12345_frames100);
  EXPECT_EQ(dump_sha256(*second), ticks0_frames1000);
}

// At the same time: one demonstration on a thread of this process (the
// fast path's helpers beside it), the other in a child process that a
// second thread waits for.
TEST(TwoMachines, SideBySideWithTheSecondInAProcessOfItsOwnBothGiveTheirReferenceDumps) {
  const test_support::ScratchFolder folder;
  test_support::Finished child;
  std::thread second([&] {
    child = test_support::run_program(
        {MODE13_BINARY, "--headless", "--ticks", "0", "--frames", "1000", "--dump", "second.bin"},
        folder.path());
  });
  const auto machine = std::make_unique<pc::Machine>();
  int status = -1;
  std::thread first([&] { status = run_on(*machine, 12345, 100, fast_program); });
  first.join();
  second.join();
  EXPECT_EQ(status, demo::exit_escape);
  EXPECT_EQ(dump_sha256(*machine), ticks12345_frames100);
  ASSERT_EQ(child.status, 0) << child.err;
  EXPECT_EQ(test_support::sha256_hex(test_support::read_file(folder.path() / "second.bin")),
            ticks0_frames1000);
}

}  // namespace
