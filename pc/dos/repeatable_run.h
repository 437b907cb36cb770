// What makes a run on the real PC repeatable, for the DOS front end's /T and
// /F options. The program itself cannot tell: it reads the tick count and
// port 0x60 as always.
#pragma once

#include <cstdint>

namespace pc::dos {

// From the first read on, the BIOS tick count reads as `ticks` plus the
// ticks since that read (the real count is left alone).
void fix_tick_count(std::uint32_t ticks);

// From the `polls`th read of port 0x60 on (counting from 1), the read gives
// Escape's make code, as if the key were held down.
void escape_from_poll(std::uint32_t polls);

// Reads of port 0x60 so far.
std::uint32_t keyboard_polls();

}  // namespace pc::dos
