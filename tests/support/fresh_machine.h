// Test support: the process's machine, back at power-on.
#pragma once

#include "pc/virtual/machine.h"
#include "tests/support/pc_printing.h"

namespace test_support {

// Boots the machine with `config`, attaches the NullHost, turns the trace off
// and clears it. Every test that touches the machine starts here.
pc::Machine& fresh_machine(const pc::BootConfig& config = {});

}  // namespace test_support
