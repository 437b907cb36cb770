// The virtual PC: a machine with the state the hardware it stands for has.
//
// A program reaches it only as a real-mode program reaches a PC: through the
// free functions of pc/pc.h, which this backend defines on the machine bound
// to the program's thread (machine_binding.h). A front end drives it through
// the device accessors and attaches itself as the machine's Host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "pc/pc.h"
#include "pc/registers.h"
#include "pc/video_modes.h"
#include "pc/virtual/attribute_controller.h"
#include "pc/virtual/bios_data_area.h"
#include "pc/virtual/bios_keyboard.h"
#include "pc/virtual/host.h"
#include "pc/virtual/input_tap.h"
#include "pc/virtual/keyboard_controller.h"
#include "pc/virtual/machine_clock.h"
#include "pc/virtual/mouse_driver.h"
#include "pc/virtual/trace.h"
#include "pc/virtual/vga_dac.h"
#include "pc/virtual/video_bios.h"

namespace pc {

struct MachineState;

struct BootConfig {
  std::uint32_t tick_count = 0;  // BIOS ticks since midnight at power-on
  bool mouse_installed = true;
  ClockMode clock = ClockMode::virtual_time;
};

class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine() = default;

  // Power-on: every device to its reset state, the BIOS booted, mode 0x03.
  // The attached host and the trace setting survive.
  void boot(const BootConfig& config = {});
  // The front end; nullptr attaches the baseline NullHost.
  void attach(Host* host);

  // The program's side.
  std::uint8_t in8(std::uint16_t port);
  void out8(std::uint16_t port, std::uint8_t value);
  void in_block(std::uint16_t port, std::span<std::uint8_t> bytes);
  void out_block(std::uint16_t port, std::span<const std::uint8_t> bytes);
  Registers interrupt(Vector vector, Registers in, std::span<const std::uint8_t> es_bp = {});
  std::uint8_t peek8(std::uint16_t segment, std::uint16_t offset);
  std::uint32_t peek32(std::uint16_t segment, std::uint16_t offset);
  [[nodiscard]] std::span<std::uint8_t, video_memory_bytes> video_memory() { return video_memory_; }
  // Text mode's cells at B800:0000.
  [[nodiscard]] std::span<std::uint8_t, text_memory_bytes> text_memory() { return text_memory_; }

  // The front end's side.
  [[nodiscard]] VgaDac& dac() { return dac_; }
  [[nodiscard]] AttributeController& attributes() { return attributes_; }
  [[nodiscard]] VideoBios& video_bios() { return video_bios_; }
  [[nodiscard]] KeyboardController& keyboard() { return keyboard_; }
  [[nodiscard]] BiosKeyboard& bios_keyboard() { return bios_keyboard_; }
  [[nodiscard]] MouseDriver& mouse() { return mouse_; }
  [[nodiscard]] MachineClock& clock() { return clock_; }
  [[nodiscard]] BiosDataArea& bios_data() { return bda_; }
  [[nodiscard]] Trace& trace() { return trace_; }
  [[nodiscard]] std::uint32_t boot_ticks() const { return boot_ticks_; }

  // Everything the machine's future depends on (pc/virtual/machine_state.h),
  // copied out, and put back: the machine goes on exactly as it would have
  // from there. The host, the input tap, the trace and whether live input
  // reaches it are the front end's and stay as they are.
  void save(MachineState& out) const;
  void restore(const MachineState& state);

  // The host hook's calls so far since boot (the one under way counted).
  [[nodiscard]] const Moment& moment() const { return moment_; }
  // Told of every input the keyboard and the mouse receive (nullptr:
  // nobody). Survives a boot.
  void set_input_tap(InputTap* tap);
  // Whether what a person types and moves is to reach the machine: not
  // while a replay feeds it. Front ends ask before they pass input on (their
  // own Escape at the end of a run goes in regardless). Survives a boot.
  [[nodiscard]] bool live_input() const { return live_input_; }
  void set_live_input(bool live) { live_input_ = live; }
  // A person goes on with input of their own where a replay had more: what
  // `take_over` does (the replay drops its later events and lets them in).
  void set_input_takeover(std::function<void()> take_over) { take_over_ = std::move(take_over); }
  void take_over_input() {
    if (take_over_) {
      take_over_();
    }
  }

 private:
  std::uint8_t read_port(std::uint16_t port);
  void write_port(std::uint16_t port, std::uint8_t value);
  void sync_tick_count();
  [[nodiscard]] std::uint8_t memory_byte(std::uint32_t address) const;
  Registers keyboard_interrupt(Registers in);

  BiosDataArea bda_;
  VgaDac dac_;
  AttributeController attributes_;
  std::array<std::uint8_t, video_memory_bytes> video_memory_{};
  std::array<std::uint8_t, text_memory_bytes> text_memory_{};
  VideoBios video_bios_;
  BiosKeyboard bios_keyboard_;
  KeyboardController keyboard_;
  MouseDriver mouse_;
  MachineClock clock_;
  Trace trace_;
  NullHost null_host_;
  Host* host_ = &null_host_;
  std::uint32_t boot_ticks_ = 0;
  Moment moment_;
  bool live_input_ = true;
  std::function<void()> take_over_;
};

}  // namespace pc
