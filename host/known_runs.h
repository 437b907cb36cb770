// Runs whose final screens are known: a tick count at boot, a number of
// frames, and the SHA-256 of the dump (video memory, then the DAC) that the
// run ends with. A program's --self-check (?self-check on the page, /S on
// DOS) runs each and compares.
//
// Record one with a headless run and sha256sum:
//   prog --headless --ticks 7 --frames 50 --dump out.bin && sha256sum out.bin
#pragma once

#include <cstdint>

namespace host {

struct KnownRun {
  std::uint32_t ticks;
  std::uint32_t frames;
  const char* sha256;  // 64 hex digits
};

// The demonstration's three reference runs, as an independent
// implementation of the same system drew them.
inline constexpr KnownRun demonstration_runs[] = {
    {12345, 1, "15dbaef3d1e3bddc5f6aa18a860ca7d5464bd8ad6f7ef8900438183b93444e9c"},
    {12345, 100, "d356e9a1de9233a1c2524a6c6cf098ef008180001abb613b95c1df8a22562b83"},
    {0, 1000, "edc469138d409556e1e4cf220a49f8beea55818895a85e1ca1bd10cbb3af492b"},
};

}  // namespace host
