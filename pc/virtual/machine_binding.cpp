/*
 * Forwards the toolkit's free functions to a machine looked up per thread on every call. A binding
 * swaps the thread's pointer and puts the old one back, so bindings must end in reverse order, on
 * the thread that made them.
 */
#include "pc/virtual/machine_binding.h"

namespace pc {

namespace {

thread_local Machine* bound = nullptr;

// The machine this thread's calls reach.
Machine& machine() {
  if (bound != nullptr) {
    return *bound;
  }
  // Built only when first reached without a binding, and kept until the thread ends; bound stays
  // null.
  thread_local Machine own;
  return own;
}

}  // namespace

MachineBinding::MachineBinding(Machine& machine) noexcept : previous_(bound) {
  bound = &machine;
}

MachineBinding::~MachineBinding() {
  bound = previous_;
}

BoundMachine::BoundMachine(const BootConfig& config) {
  // The base constructor has already booted with defaults and binding_ is in place; this boot
  // applies the caller's config.
  boot(config);
}

Machine* bound_machine() noexcept {
  return bound;
}

std::uint8_t in8(std::uint16_t port) {
  return machine().in8(port);
}
void out8(std::uint16_t port, std::uint8_t value) {
  machine().out8(port, value);
}
void in_block(std::uint16_t port, std::span<std::uint8_t> bytes) {
  machine().in_block(port, bytes);
}
void out_block(std::uint16_t port, std::span<const std::uint8_t> bytes) {
  machine().out_block(port, bytes);
}
Registers interrupt(Vector vector, Registers in) {
  return machine().interrupt(vector, in);
}
Registers interrupt(Vector vector, Registers in, std::span<const std::uint8_t> es_bp) {
  return machine().interrupt(vector, in, es_bp);
}
std::uint8_t peek8(std::uint16_t segment, std::uint16_t offset) {
  return machine().peek8(segment, offset);
}
std::uint32_t peek32(std::uint16_t segment, std::uint16_t offset) {
  return machine().peek32(segment, offset);
}
std::span<std::uint8_t, video_memory_bytes> video_memory() {
  // The span stays with the machine reached now; a later binding does not redirect it.
  return machine().video_memory();
}

}  // namespace pc
