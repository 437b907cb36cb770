// The BIOS timer tick count: ticks since midnight, about 18.2 a second,
// kept in the BIOS data area at 0040:006C.
#pragma once

#include <cstdint>

namespace toolkit {

// The tick count, read as one doubleword.
std::uint32_t bios_ticks();

}  // namespace toolkit
