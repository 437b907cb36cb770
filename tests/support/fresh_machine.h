// Test support: the process's machine, back at power-on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/virtual/machine.h"
#include "tests/support/pc_printing.h"

namespace test_support {

// Boots the machine with `config`, attaches the NullHost, turns the trace off
// and clears it. Every test that touches the machine starts here.
pc::Machine& fresh_machine(const pc::BootConfig& config = {});

// DAC entry `entry` of `m` as red, green, blue levels.
inline std::array<std::uint8_t, 3> dac_entry(pc::Machine& m, std::size_t entry) {
  const auto levels = m.dac().levels();
  return {levels[entry * 3], levels[entry * 3 + 1], levels[entry * 3 + 2]};
}

}  // namespace test_support
