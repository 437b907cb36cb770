// What DOS gave the program at start, for mode13::run_program on DOS.
#pragma once

#include <cstdint>

namespace dos {

struct Start {
  const std::uint8_t* command_tail = nullptr;  // PSP:0080, its length byte first
  std::uint32_t heap_begin = 0;
  std::uint32_t heap_end = 0;
};

extern Start program_start;

}  // namespace dos
