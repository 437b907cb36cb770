// The BIOS keyboard service: the keyboard interrupt's translation of scan
// codes into key words, the 15-entry key buffer in the BIOS data area, and
// int 0x16.
//
//   int 0x16  AH    service
//             0x00  read a key, waiting (extended keys reported as standard)
//             0x01  key status: ZF clear and AX = key word when one waits
//             0x10  extended read, waiting
//             0x11  extended status
//
// A key word has the scan code in its high byte and the character in its low
// byte (0 for keys without one, 0xE0 for the grey keys of the enhanced
// keyboard in the extended services).
#pragma once

#include <cstdint>
#include <optional>

#include "pc/registers.h"
#include "pc/virtual/bios_data_area.h"

namespace pc {

class BiosKeyboard {
 public:
  static constexpr std::size_t capacity = 15;

  explicit BiosKeyboard(BiosDataArea& bda) : bda_(bda) {}

  void reset();
  // The BIOS's keyboard interrupt: one byte from the controller.
  void interrupt(std::uint8_t scan_code_byte);

  [[nodiscard]] bool push(std::uint16_t key_word);  // false (key lost) when the buffer is full
  [[nodiscard]] std::optional<std::uint16_t> peek() const;
  std::optional<std::uint16_t> pop();
  [[nodiscard]] std::size_t count() const;
  // Keys the interrupt could not store since the reset: the buffer was full.
  [[nodiscard]] unsigned lost_keys() const { return lost_keys_; }

  // int 0x16 for the services that do not wait; a waiting read with an empty
  // buffer is the machine's to resolve through its front end.
  Registers service(Registers in);

  // What the handler keeps besides the data area (a kept point of a run:
  // pc/virtual/machine_state.h).
  struct State {
    bool extended_prefix = false;
    unsigned lost_keys = 0;
  };
  [[nodiscard]] State state() const { return {extended_prefix_, lost_keys_}; }
  void restore(const State& state) {
    extended_prefix_ = state.extended_prefix;
    lost_keys_ = state.lost_keys;
  }

 private:
  [[nodiscard]] std::uint16_t translate(std::uint8_t make_code) const;
  void track_modifier(std::uint8_t code, bool down);
  void keep(std::uint16_t key_word);

  BiosDataArea& bda_;
  bool extended_prefix_ = false;
  unsigned lost_keys_ = 0;
};

}  // namespace pc
