// The BIOS tick count a clock-reading BIOS would hold now: ticks since local
// midnight, at 1193182 / 65536 ticks a second. The default tick count of a
// run in the front ends that boot the machine from the host's clock.
#pragma once

#include <cstdint>

namespace host {

[[nodiscard]] std::uint32_t ticks_since_midnight();
// The tick count `seconds` after midnight (0..86399), the fraction dropped.
[[nodiscard]] std::uint32_t ticks_at(std::uint64_t seconds);

}  // namespace host
