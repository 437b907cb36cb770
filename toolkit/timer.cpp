/*
 * Reads the BIOS tick counter straight from memory, without an interrupt.
 */
#include "toolkit/timer.h"

#include "pc/bios_data.h"
#include "pc/pc.h"

namespace toolkit {

std::uint32_t bios_ticks() {
  return pc::peek32(pc::bda::segment, pc::bda::tick_count);
}

}  // namespace toolkit
