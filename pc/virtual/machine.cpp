/*
 * Routes a program's port, interrupt and memory accesses to the device models and records them in
 * the trace. Reads of the two polled ports and waits for a key first count the call in moment_,
 * then call the host, which may feed input or move the clock, and only then take their result. The
 * BIOS tick count is brought up to date from the clock just before a peek that touches it.
 */
#include "pc/virtual/machine.h"

#include "pc/interrupt_functions.h"
#include "pc/ports.h"
#include "pc/scan_codes.h"
#include "pc/virtual/crt_timing.h"

namespace pc {

namespace {
// What an unmapped port or unmodelled memory reads as: nothing drives the bus.
constexpr std::uint8_t open_bus = 0xFF;
}  // namespace

Machine::Machine()
    : video_bios_(dac_, attributes_, bda_, video_memory_, text_memory_),
      bios_keyboard_(bda_),
      keyboard_(bios_keyboard_) {
  boot();
}

void Machine::boot(const BootConfig& config) {
  // Kept as the base to which sync_tick_count adds the time elapsed on the new clock.
  boot_ticks_ = config.tick_count;
  moment_ = {};
  clock_ = MachineClock(config.clock);
  bda_.boot(config.tick_count);
  dac_.reset();
  video_memory_.fill(0);
  video_bios_.reset();
  bios_keyboard_.reset();
  keyboard_.reset();
  mouse_.reset(config.mouse_installed);
}

void Machine::set_input_tap(InputTap* tap) {
  keyboard_.set_tap(tap);
  mouse_.set_tap(tap);
}

void Machine::attach(Host* host) {
  // host_ is never null, so the hook calls need no check; the machine does not own the host.
  host_ = host != nullptr ? host : &null_host_;
}

std::uint8_t Machine::read_port(std::uint16_t port) {
  switch (port) {
    case keyboard_data:
      ++moment_.keyboard_polls;
      host_->keyboard_poll(*this);
      // Taken after the hook, so a byte the host delivers during this poll is what this read
      // returns.
      return keyboard_.data();
    case input_status:
      ++moment_.status_polls;
      host_->retrace_poll(*this);
      // As on a VGA, a status read makes the next write to the attribute port count as an index,
      // not a value.
      attributes_.reset_flip_flop();
      return input_status_at(clock_.now_ns());
    case attribute_index_value: return attributes_.read_index();
    case attribute_value_read: return attributes_.read_value();
    case dac_write_index: return dac_.write_index();
    case dac_data: return dac_.read_data();
    default: return open_bus;
  }
}

void Machine::write_port(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case attribute_index_value: attributes_.write(value); break;
    case dac_read_index: dac_.set_read_index(value); break;
    case dac_write_index: dac_.set_write_index(value); break;
    case dac_data: dac_.write_data(value); break;
    default: break;  // nothing listens
  }
}

std::uint8_t Machine::in8(std::uint16_t port) {
  const std::uint8_t value = read_port(port);
  trace_.record({.kind = TraceKind::port_read, .address = port, .value = value});
  return value;
}

void Machine::out8(std::uint16_t port, std::uint8_t value) {
  trace_.record({.kind = TraceKind::port_write, .address = port, .value = value});
  write_port(port, value);
}

void Machine::in_block(std::uint16_t port, std::span<std::uint8_t> bytes) {
  // One entry stands for the whole block, its value being the byte count. Each byte still goes
  // through read_port, so a polled port calls the host once per byte.
  trace_.record({.kind = TraceKind::block_read,
                 .address = port,
                 .value = static_cast<std::uint32_t>(bytes.size())});
  for (std::uint8_t& byte : bytes) {
    byte = read_port(port);
  }
}

void Machine::out_block(std::uint16_t port, std::span<const std::uint8_t> bytes) {
  trace_.record({.kind = TraceKind::block_write,
                 .address = port,
                 .value = static_cast<std::uint32_t>(bytes.size())});
  for (const std::uint8_t byte : bytes) {
    write_port(port, byte);
  }
}

Registers Machine::keyboard_interrupt(Registers in) {
  const bool waits = in.ah() == static_cast<std::uint8_t>(KeyboardFunction::read) ||
                     in.ah() == static_cast<std::uint8_t>(KeyboardFunction::extended_read);
  // A host may return without a key buffered; it is then called again, and each call counts as a
  // moment of its own.
  while (waits && bios_keyboard_.count() == 0) {
    ++moment_.key_waits;
    host_->wait_for_key(*this);
  }
  return bios_keyboard_.service(in);
}

Registers Machine::interrupt(Vector vector, Registers in, std::span<const std::uint8_t> es_bp) {
  trace_.record({.kind = TraceKind::interrupt,
                 .address = static_cast<std::uint16_t>(vector),
                 .registers = in});
  switch (vector) {
    case Vector::video_bios: return video_bios_.service(in, es_bp);
    case Vector::keyboard_bios: return keyboard_interrupt(in);
    case Vector::mouse_driver: return mouse_.service(in);
  }
  // A vector outside the cases above leaves the registers as they came in.
  return in;
}

void Machine::sync_tick_count() {
  const auto elapsed = static_cast<std::uint32_t>(ticks_in_ns(clock_.now_ns()));
  bda_.write32(bda::tick_count, boot_ticks_ + elapsed);  // wraps like a 32-bit counter
}

namespace {
constexpr std::uint32_t bda_base = std::uint32_t{bda::segment} << 4;
constexpr std::uint32_t video_base = std::uint32_t{video_segment} << 4;
constexpr std::uint32_t text_base = std::uint32_t{text_segment} << 4;
constexpr std::uint32_t tick_count_address = bda_base + bda::tick_count;
constexpr std::uint32_t tick_count_bytes = 4;

// Different pairs can name the same byte, so ranges are compared by this sum: 0040:006C and
// 0000:046C both give 0x46C. It is not wrapped at 1 MB.
std::uint32_t physical(std::uint16_t segment, std::uint16_t offset) {
  return (std::uint32_t{segment} << 4) + offset;
}

// Both ranges exclude their end: a 4-byte read starting 3 bytes below the count overlaps it, one
// starting 4 below does not.
bool overlaps_tick_count(std::uint32_t address, std::uint32_t bytes) {
  return address < tick_count_address + tick_count_bytes && tick_count_address < address + bytes;
}
}  // namespace

// Does not refresh the tick count itself; the peeks do so before calling it.
std::uint8_t Machine::memory_byte(std::uint32_t address) const {
  if (address >= bda_base && address < bda_base + BiosDataArea::bytes) {
    return bda_.read8(static_cast<std::uint16_t>(address - bda_base));
  }
  if (address >= video_base && address < video_base + video_memory_bytes) {
    return video_memory_[address - video_base];
  }
  if (address >= text_base && address < text_base + text_memory_bytes) {
    return text_memory_[address - text_base];
  }
  return open_bus;  // no memory modelled there
}

std::uint8_t Machine::peek8(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t address = physical(segment, offset);
  // Each call refreshes the count anew, so one read byte by byte can change between the bytes.
  if (overlaps_tick_count(address, 1)) {
    sync_tick_count();
  }
  const std::uint8_t value = memory_byte(address);
  // The value traced is the size of the read in bytes, not the byte read.
  trace_.record(
      {.kind = TraceKind::memory_read, .address = offset, .value = 1, .segment = segment});
  return value;
}

// One 32-bit load: the tick count is brought up to date once, before any of
// its bytes is read, so the clock cannot move it on halfway through the read.
std::uint32_t Machine::peek32(std::uint16_t segment, std::uint16_t offset) {
  if (overlaps_tick_count(physical(segment, offset), 4)) {
    sync_tick_count();
  }
  std::uint32_t value = 0;
  for (std::uint16_t i = 0; i < 4; ++i) {
    // The offset wraps within its segment: a read at 0xFFFE takes its last two bytes from offsets
    // 0 and 1.
    const std::uint32_t address = physical(segment, static_cast<std::uint16_t>(offset + i));
    // Lowest address first: bytes 78 56 34 12 give 0x12345678.
    value |= std::uint32_t{memory_byte(address)} << (8 * i);
  }
  trace_.record(
      {.kind = TraceKind::memory_read, .address = offset, .value = 4, .segment = segment});
  return value;
}

void answer_with_escape(Machine& machine) {
  // Going through the controller lets the tap see both bytes and the BIOS buffer the key; port
  // 0x60 is left holding the release code.
  machine.keyboard().receive(scan::escape);
  machine.keyboard().receive(scan::break_code(scan::escape));
}

void NullHost::keyboard_poll(Machine& /*machine*/) {}

void NullHost::retrace_poll(Machine& machine) {
  // Has no effect when the clock runs in real time.
  machine.clock().advance_ns(line_ns);
}

void NullHost::wait_for_key(Machine& machine) {
  answer_with_escape(machine);
}

}  // namespace pc
