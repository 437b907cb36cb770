// What a terminal sends for keys, as PC keys: a printable character is the
// key a US keyboard prints it on (with Shift where it is shifted), control
// characters are Ctrl with a letter, and the escape sequences of xterm, the
// Linux console and their kin are the arrows, Home, End, Insert, Delete, the
// pages and F1..F12, with the modifiers they carry. ESC and a character is
// Alt with the key.
//
// A lone ESC is Escape once no byte has followed it for `escape_wait_ns`;
// Ctrl+C (0x03) is the terminal's own request to end, not a PC key.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "host/pc_keys.h"

namespace host {

struct TerminalKey {
  PcKey key = PcKey::none;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool quit = false;  // Ctrl+C
  friend bool operator==(const TerminalKey&, const TerminalKey&) = default;
};

class TerminalKeyDecoder {
 public:
  static constexpr std::uint64_t escape_wait_ns = 40'000'000;
  static constexpr std::size_t most_bytes = 256;  // a feed's bytes

  // Bytes (at most `most_bytes`) that arrived at `now_ns`: the keys they
  // complete, valid until the next call.
  std::span<const TerminalKey> feed(std::span<const std::uint8_t> bytes, std::uint64_t now_ns);
  // Time passes: a lone ESC (or ESC [, ESC O) becomes its keys.
  std::span<const TerminalKey> expire(std::uint64_t now_ns);
  // Something waits for more bytes (a lone ESC may still start a sequence).
  [[nodiscard]] bool pending() const { return state_ != State::ground; }

 private:
  enum class State : std::uint8_t { ground, escape, csi, ss3 };

  void byte(std::uint8_t b, bool alt);
  void csi_final(std::uint8_t final_byte);
  void ss3_final(std::uint8_t final_byte);
  void resolve_timeout();
  void emit(TerminalKey key);

  State state_ = State::ground;
  std::uint64_t escape_ns_ = 0;
  std::array<std::uint8_t, 16> parameters_{};
  std::size_t parameter_count_ = 0;
  bool overlong_ = false;
  bool linux_function_ = false;  // ESC [ [ A..E: the console's F1..F5
  std::array<TerminalKey, most_bytes + 1> keys_{};
  std::size_t key_count_ = 0;
};

}  // namespace host
