// Test support: a machine of the test's own, at power-on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"
#include "tests/support/pc_printing.h"

namespace test_support {

// A new machine booted with the given config (the NullHost attached, the
// trace off and empty), bound to this thread for its scope: the toolkit's
// and the system's calls reach it. Every test that touches the machine
// starts with one; a test's second one stands in for the first until it ends.
using FreshMachine = pc::BoundMachine;

// DAC entry `entry` of `m` as red, green, blue levels.
inline std::array<std::uint8_t, 3> dac_entry(pc::Machine& m, std::size_t entry) {
  const auto levels = m.dac().levels();
  return {levels[entry * 3], levels[entry * 3 + 1], levels[entry * 3 + 2]};
}

}  // namespace test_support
