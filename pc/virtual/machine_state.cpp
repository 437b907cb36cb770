/*
 * Copies the machine's memory and its devices' state into a MachineState and back. Both directions
 * must name the same members: one left out of either would leave a restored machine part old, part
 * new.
 */
#include "pc/virtual/machine_state.h"

#include "pc/virtual/machine.h"

namespace pc {

void Machine::save(MachineState& out) const {
  out.video_memory = video_memory_;
  out.text_memory = text_memory_;
  DeviceState& d = out.devices;
  d.bda = bda_;
  d.dac = dac_;
  d.attributes = attributes_;
  d.video_bios = video_bios_.state();
  d.bios_keyboard = bios_keyboard_.state();
  d.keyboard_data = keyboard_.data();
  d.mouse = mouse_.state();
  d.clock = clock_;
  d.boot_ticks = boot_ticks_;
  d.moment = moment_;
}

void Machine::restore(const MachineState& state) {
  video_memory_ = state.video_memory;
  text_memory_ = state.text_memory;
  const DeviceState& d = state.devices;
  bda_ = d.bda;
  dac_ = d.dac;
  attributes_ = d.attributes;
  // Puts back its own few fields only; a mode set here would clear the video memory restored
  // above.
  video_bios_.restore(d.video_bios);
  bios_keyboard_.restore(d.bios_keyboard);
  keyboard_.restore(d.keyboard_data);
  mouse_.restore(d.mouse);
  clock_ = d.clock;
  boot_ticks_ = d.boot_ticks;
  moment_ = d.moment;
}

}  // namespace pc
