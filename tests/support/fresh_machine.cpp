/*
 * Puts the machine from pc::machine() back to a known start: trace off and empty, then booted.
 */
#include "tests/support/fresh_machine.h"

namespace test_support {

pc::Machine& fresh_machine(const pc::BootConfig& config) {
  pc::Machine& machine = pc::machine();
  machine.attach(nullptr);
  machine.trace().enable(false);
  machine.trace().clear();
  machine.boot(config);
  return machine;
}

}  // namespace test_support
