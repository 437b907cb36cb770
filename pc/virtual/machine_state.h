// A machine's state at one moment, apart from the machine: what a run keeps
// at a frame so that it can go on from there later (host/kept_points.h).
//
//   pc::MachineState state;
//   machine.save(state);        // at a keyboard poll
//   ...
//   other.restore(state);       // a machine booted anew: now it is that one
//
// Every device's registers and memory, the BIOS data area, the clock and the
// moment (the counts of the host hook's calls). Not the front end's part:
// the attached host, the input tap, the trace, and whether live input
// reaches the machine.
#pragma once

#include <array>
#include <cstdint>

#include "pc/pc.h"
#include "pc/video_modes.h"
#include "pc/virtual/attribute_controller.h"
#include "pc/virtual/bios_data_area.h"
#include "pc/virtual/bios_keyboard.h"
#include "pc/virtual/input_tap.h"
#include "pc/virtual/machine_clock.h"
#include "pc/virtual/mouse_driver.h"
#include "pc/virtual/vga_dac.h"
#include "pc/virtual/video_bios.h"

namespace pc {

// The small part: registers, counters, the clock.
struct DeviceState {
  BiosDataArea bda;
  VgaDac dac;
  AttributeController attributes;
  VideoBios::State video_bios;
  BiosKeyboard::State bios_keyboard;
  std::uint8_t keyboard_data = 0;
  MouseDriver::State mouse;
  MachineClock clock;
  std::uint32_t boot_ticks = 0;
  Moment moment;
};

struct MachineState {
  std::array<std::uint8_t, video_memory_bytes> video_memory{};
  std::array<std::uint8_t, text_memory_bytes> text_memory{};
  DeviceState devices;
};

}  // namespace pc
