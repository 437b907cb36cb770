/*
 * Takes the host's local time of day, in whole seconds, and scales it to BIOS timer ticks.
 */
#include "host/ticks_since_midnight.h"

#include <ctime>

#include "pc/bios_data.h"

namespace host {

std::uint32_t ticks_since_midnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto seconds = static_cast<std::uint64_t>(local.tm_hour) * 3600 +
                       static_cast<std::uint64_t>(local.tm_min) * 60 +
                       static_cast<std::uint64_t>(local.tm_sec);
  return ticks_at(seconds);
}

std::uint32_t ticks_at(std::uint64_t seconds) {
  // Multiplied before dividing, in 64 bits: 86399 * 1193182 is about 1.03e11, beyond 32 bits.
  return static_cast<std::uint32_t>(seconds * pc::timer_hz / pc::timer_periods_per_tick);
}

}  // namespace host
