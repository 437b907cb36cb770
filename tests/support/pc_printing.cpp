/*
 * Turns registers and trace events into text for failure messages. An event prints its kind's word
 * first, then the fields that kind uses, and an interrupt hands its registers to their own
 * printer. Hex numbers go through one helper. The operators sit in namespace pc so that
 * argument-dependent lookup finds them from a test.
 */
#include "tests/support/pc_printing.h"

#include <ios>
#include <ostream>

namespace pc {

namespace {

// Prints a value as 0x and `digits` upper-case hex digits, leaving the
// stream's formatting as it was.
struct Hex {
  std::uint32_t value;
  int digits;
};

std::ostream& operator<<(std::ostream& os, Hex hex) {
  // The base, the upper case and the fill stay set on a stream, so they are saved above and put
  // back below; the width resets itself after one output.
  const std::ios_base::fmtflags flags = os.flags();
  const char fill = os.fill();
  os << "0x" << std::hex << std::uppercase;
  os.fill('0');
  os.width(hex.digits);
  os << hex.value;
  os.flags(flags);
  os.fill(fill);
  return os;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Registers& registers) {
  return os << "ax=" << Hex{registers.ax, 4} << " bx=" << Hex{registers.bx, 4}
            << " cx=" << Hex{registers.cx, 4} << " dx=" << Hex{registers.dx, 4}
            << " flags=" << Hex{registers.flags, 4};
}

std::ostream& operator<<(std::ostream& os, TraceKind kind) {
  switch (kind) {
    case TraceKind::port_read: return os << "in";
    case TraceKind::port_write: return os << "out";
    case TraceKind::block_read: return os << "insb";
    case TraceKind::block_write: return os << "outsb";
    case TraceKind::interrupt: return os << "int";
    case TraceKind::memory_read: return os << "peek";
  }
  // Reached only by a value outside the listed kinds.
  return os << "kind " << static_cast<int>(kind);
}

std::ostream& operator<<(std::ostream& os, const TraceEvent& event) {
  os << event.kind << ' ';
  switch (event.kind) {
    case TraceKind::port_read: return os << Hex{event.address, 3} << " -> " << Hex{event.value, 2};
    case TraceKind::port_write: return os << Hex{event.address, 3} << " <- " << Hex{event.value, 2};
    case TraceKind::block_read:
    case TraceKind::block_write:
      // The count comes out in the stream's own base, normally decimal, as Hex has restored the
      // flags.
      return os << Hex{event.address, 3} << ", " << event.value << " bytes";
    case TraceKind::interrupt: return os << Hex{event.address, 2} << ' ' << event.registers;
    case TraceKind::memory_read:
      return os << Hex{event.segment, 4} << ':' << Hex{event.address, 4} << ", " << event.value
                << " bytes";
  }
  return os;
}

}  // namespace pc
