// The real PC, reached as a real-mode program reaches it. The program runs in
// unreal mode (dos/start.S): DS, ES and SS have 4 GiB limits over the
// program's own segment base, so a flat 32-bit offset reaches all of
// conventional memory and the video memory at 0xA0000.
#include "pc/pc.h"

#include <array>

#include "pc/bios_data.h"
#include "pc/dos/repeatable_run.h"
#include "pc/interrupt_functions.h"
#include "pc/ports.h"
#include "pc/scan_codes.h"

namespace pc {

namespace {

constexpr std::uint32_t tick_count_address = (std::uint32_t{bda::segment} << 4) + bda::tick_count;
constexpr std::uint32_t video_address = std::uint32_t{video_segment} << 4;

std::uint32_t escape_poll = 0;  // 0: never
std::uint32_t polls = 0;
bool tick_count_fixed = false;
bool tick_offset_pending = false;
std::uint32_t fixed_ticks = 0;
std::uint32_t tick_offset = 0;

std::uint32_t data_segment_base() {
  std::uint16_t segment = 0;
  asm("movw %%ds, %0" : "=r"(segment));
  return std::uint32_t{segment} << 4;
}

std::uint32_t physical(std::uint16_t segment, std::uint16_t offset) {
  return (std::uint32_t{segment} << 4) + offset;
}

std::uint8_t port_in(std::uint16_t port) {
  std::uint8_t value = 0;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

// Every register but the four the call returns is kept: BIOS and driver code
// may change the high words, SI, DI, BP, DS and ES. The flags are taken
// right after the call; pops leave them alone. `bp` comes in ESI (kept by
// the pushes; a memory operand could be addressed from the moving stack
// pointer). ES:BP is the program's own
// segment (ES from DS) at `bp`, for the calls that take a buffer there (the
// video BIOS's write string); the others do not look at it.
template <std::uint8_t vector>
Registers call(Registers in, std::uint16_t bp = 0) {
  std::uint32_t a = in.ax;
  std::uint32_t b = in.bx;
  std::uint32_t c = in.cx;
  std::uint32_t d = in.dx;
  std::uint32_t p = bp;
  std::uint16_t flags = 0;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushl %%esi\n\t"
      "pushl %%edi\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushw %%ds\n\t"
      "popw %%es\n\t"
      "movl %%esi, %%ebp\n\t"
      "int %[vector]\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%edi\n\t"
      "popl %%esi\n\t"
      "popl %%ebp\n\t"
      "pushfw\n\t"
      "popw %[flags]\n\t"
      "cld"
      : "+a"(a), "+b"(b), "+c"(c), "+d"(d), [flags] "=r"(flags)
      : [vector] "i"(vector), "S"(p)
      : "memory", "cc");
  return {.ax = static_cast<std::uint16_t>(a),
          .bx = static_cast<std::uint16_t>(b),
          .cx = static_cast<std::uint16_t>(c),
          .dx = static_cast<std::uint16_t>(d),
          .flags = flags};
}

// Where a buffer for ES:BP is copied: a 16-bit offset in the program's
// segment, which a buffer the caller passes may not have.
std::array<std::uint8_t, 4096> es_bp_buffer;

// A read of the tick count: one 32-bit load, which the timer interrupt
// cannot split.
std::uint32_t read32(std::uint16_t segment, std::uint16_t offset) {
  std::uint32_t value = 0;
  asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "r"(std::uint32_t{offset})
               : "memory");
  return value;
}

}  // namespace

std::uint8_t in8(std::uint16_t port) {
  const std::uint8_t value = port_in(port);
  if (port != keyboard_data) {
    return value;
  }
  if (polls != 0xFFFFFFFF) {
    ++polls;
  }
  return escape_poll != 0 && polls >= escape_poll ? scan::escape : value;
}

void out8(std::uint16_t port, std::uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

void in_block(std::uint16_t port, std::span<std::uint8_t> bytes) {
  std::uint8_t* to = bytes.data();
  std::uint32_t count = bytes.size();
  asm volatile("rep insb %%dx, %%es:(%%edi)" : "+D"(to), "+c"(count) : "d"(port) : "memory");
}

void out_block(std::uint16_t port, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* from = bytes.data();
  std::uint32_t count = bytes.size();
  asm volatile("rep outsb %%ds:(%%esi), %%dx" : "+S"(from), "+c"(count) : "d"(port) : "memory");
}

Registers interrupt(Vector vector, Registers in) {
  switch (vector) {
    case Vector::video_bios: return call<0x10>(in);
    case Vector::keyboard_bios: return call<0x16>(in);
    case Vector::mouse_driver: return call<0x33>(in);
  }
  return in;
}

Registers interrupt(Vector vector, Registers in, std::span<const std::uint8_t> es_bp) {
  const auto offset = reinterpret_cast<std::uint32_t>(es_bp_buffer.data());
  if (vector != Vector::video_bios || offset + es_bp_buffer.size() > 0x10000) {
    return interrupt(vector, in);
  }
  const std::size_t bytes = es_bp.size() < es_bp_buffer.size() ? es_bp.size() : es_bp_buffer.size();
  for (std::size_t i = 0; i < bytes; ++i) {
    es_bp_buffer[i] = es_bp[i];
  }
  // The BIOS reads no further than the bytes there are.
  const std::size_t step = (in.al() & string_has_attributes) != 0 ? 2 : 1;
  if (in.cx > bytes / step) {
    in.cx = static_cast<std::uint16_t>(bytes / step);
  }
  return call<0x10>(in, static_cast<std::uint16_t>(offset));
}

std::uint8_t peek8(std::uint16_t segment, std::uint16_t offset) {
  // A byte of a fixed tick count is a byte of what peek32 reads.
  const std::uint32_t address = physical(segment, offset);
  if (tick_count_fixed && address - tick_count_address < 4) {
    const std::uint32_t ticks = peek32(bda::segment, bda::tick_count);
    return static_cast<std::uint8_t>(ticks >> (8 * (address - tick_count_address)));
  }
  std::uint8_t value = 0;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(std::uint32_t{offset})
               : "memory");
  return value;
}

std::uint32_t peek32(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t value = read32(segment, offset);
  if (!tick_count_fixed || physical(segment, offset) != tick_count_address) {
    return value;
  }
  if (tick_offset_pending) {
    tick_offset = fixed_ticks - value;
    tick_offset_pending = false;
  }
  return value + tick_offset;
}

std::span<std::uint8_t, video_memory_bytes> video_memory() {
  // The program's own segment base lies below 0xA0000, so the offset is positive.
  auto* const memory = reinterpret_cast<std::uint8_t*>(video_address - data_segment_base());
  return std::span<std::uint8_t, video_memory_bytes>{memory, video_memory_bytes};
}

namespace dos {

void fix_tick_count(std::uint32_t ticks) {
  tick_count_fixed = true;
  tick_offset_pending = true;
  fixed_ticks = ticks;
}

void escape_from_poll(std::uint32_t n) {
  escape_poll = n;
}

std::uint32_t keyboard_polls() {
  return polls;
}

}  // namespace dos

}  // namespace pc
