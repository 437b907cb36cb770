// Display timing of the 70 Hz modes (0x03 and 0x13): 449 scan lines a
// refresh, of which the vertical retrace takes lines 412 and 413 and the
// vertical blank lines 400..448.
//
// Input status 1 (port 0x3DA): bit 3 is set during the vertical retrace,
// bit 0 while the display is not showing pixels (here: the vertical blank).
#pragma once

#include <cstdint>

#include "pc/ports.h"

namespace pc {

inline constexpr std::uint64_t refresh_hz = 70;
inline constexpr std::uint64_t refresh_ns = 1'000'000'000 / refresh_hz;
inline constexpr std::uint64_t lines_per_refresh = 449;
// A line lasts 31816.7 ns; this is that time rounded down, the step by which
// front ends move the clock one line on.
inline constexpr std::uint64_t line_ns = refresh_ns / lines_per_refresh;
inline constexpr std::uint64_t retrace_first_line = 412;
inline constexpr std::uint64_t retrace_lines = 2;
inline constexpr std::uint64_t blank_first_line = 400;

// The scan line the beam is on at `now_ns`, 0..448. Taken from the exact
// share of the refresh, not from the rounded line time, which would put the
// last few hundred nanoseconds of a refresh on a line 449 that does not exist.
[[nodiscard]] constexpr std::uint64_t scan_line_at(std::uint64_t now_ns) {
  return (now_ns % refresh_ns) * lines_per_refresh / refresh_ns;
}

// Input status 1 as read at `now_ns`.
[[nodiscard]] constexpr std::uint8_t input_status_at(std::uint64_t now_ns) {
  const std::uint64_t line = scan_line_at(now_ns);
  std::uint8_t status = 0;
  if (line >= retrace_first_line && line < retrace_first_line + retrace_lines) {
    status |= status_vertical_retrace;
  }
  if (line >= blank_first_line) {
    status |= status_display_disabled;
  }
  return status;
}

}  // namespace pc
