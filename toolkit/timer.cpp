#include "toolkit/timer.h"

#include "pc/pc.h"

namespace toolkit {

namespace {
constexpr std::uint16_t bios_data_segment = 0x0040;
constexpr std::uint16_t tick_count_offset = 0x006C;
}  // namespace

std::uint32_t bios_ticks() {
  return pc::peek32(bios_data_segment, tick_count_offset);
}

}  // namespace toolkit
