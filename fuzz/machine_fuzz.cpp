// The virtual PC's ports and interrupts under arbitrary sequences of a
// program's operations (port reads and writes, block transfers, software
// interrupts with any registers, memory reads anywhere) and a front end's
// (keys, mouse moves and buttons, the clock), against models of what each
// device promises:
//
//   DAC                     levels and both cursors (fuzz/dac_model.h)
//   attribute controller    the index/value flip-flop, the index byte, the
//                           registers, and 0x3DA putting it back to index
//   unmapped ports          read 0xFF, take writes without effect
//   keyboard                0x60 is the last byte received; the BIOS
//                           buffer holds at most 15 keys, between its
//                           pointers; a waiting read never hangs
//   mouse driver            inside its limits; the hide count stops at
//                           -32768; answers nothing when not installed
//   video BIOS              a mode set clears video memory unless bit 7 of
//                           AL is set, loads the default DAC palette
//   timer                   the tick count follows the clock at 1193182 /
//                           65536 ticks a second, from the boot value
//   memory                  0xA0000.. is video memory, elsewhere outside
//                           the BIOS data area reads 0xFF
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "fuzz/dac_model.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/virtual/bios_data_area.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"
#include "pc/virtual/video_bios.h"

namespace {

using fuzz::check;

// What a port or an address with nothing behind it reads: no device drives
// the bus.
constexpr std::uint8_t open_bus = 0xFF;

// Half the port picks come from this list, as a random 16-bit number would rarely hit one of them.
// The DAC's read index is here for its writes; reading that port is expected to give the open bus
// value.
constexpr std::uint16_t mapped_ports[] = {pc::keyboard_data,        pc::attribute_index_value,
                                          pc::attribute_value_read, pc::dac_read_index,
                                          pc::dac_write_index,      pc::dac_data,
                                          pc::input_status};

// One port takes an index and a value in turn, and at_index tells which comes next. Writing 0x21
// and then 0x05 sets register 1 to 5 and leaves the port waiting for an index.
struct AttributeModel {
  std::array<std::uint8_t, pc::AttributeController::registers> regs{};
  std::uint8_t index_byte = 0x20;
  bool at_index = true;

  // Takes the register values from the device, so what a mode set puts there is not judged. The
  // index byte and flip-flop are the model's own claims, which check_devices then compares.
  void load(const pc::AttributeController& a) {
    for (std::size_t i = 0; i < regs.size(); ++i) {
      regs[i] = a.reg(i);
    }
    index_byte = 0x20;
    at_index = true;
  }
  void write(std::uint8_t v) {
    if (at_index) {
      // The whole byte is kept because it reads back whole; just its low five bits choose the
      // register. A value for an index past the last register is dropped, yet still turns the
      // flip-flop.
      index_byte = v;
    } else if ((index_byte & 0x1F) < regs.size()) {
      regs[index_byte & 0x1F] = v;
    }
    at_index = !at_index;
  }
  [[nodiscard]] std::uint8_t value() const {
    return (index_byte & 0x1F) < regs.size() ? regs[index_byte & 0x1F] : 0;
  }
};

struct Model {
  fuzz::DacModel dac;
  AttributeModel attributes;
  std::uint8_t last_key_byte = 0xAA;  // the keyboard's self-test result
  bool mouse = true;
  // 0 is shown and below 0 is hidden, so the pointer starts hidden by one level.
  int pointer_level = -1;
  std::uint32_t boot_ticks = 0;
};

std::uint16_t any_port(fuzz::FuzzInput& in) {
  return in.flag() ? mapped_ports[in.byte() % std::size(mapped_ports)] : in.number<std::uint16_t>();
}

// The vector picks the list of likely services. Vectors other than 0x10 and 0x16 draw from the
// mouse's list, including those that nothing serves.
pc::Registers any_registers(fuzz::FuzzInput& in, std::uint8_t vector) {
  pc::Registers r{};
  // Mostly the services there are, with any other registers.
  r.ax = in.number<std::uint16_t>();
  if (in.flag()) {
    // 0x0083 and 0x0093 are modes 3 and 0x13 with bit 7 set, the form that keeps video memory.
    static constexpr std::uint16_t video[] = {0x0003, 0x0013, 0x0083, 0x0093, 0x0F00, 0x1112};
    static constexpr std::uint16_t keyboard[] = {0x0000, 0x0100, 0x1000, 0x1100};
    static constexpr std::uint16_t mouse[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05,
                                              0x06, 0x07, 0x08, 0x1A, 0x1B};
    const std::uint8_t pick = in.byte();
    r.ax = vector == 0x10   ? video[pick % std::size(video)]
           : vector == 0x16 ? keyboard[pick % std::size(keyboard)]
                            : mouse[pick % std::size(mouse)];
  }
  r.bx = in.number<std::uint16_t>();
  r.cx = in.number<std::uint16_t>();
  r.dx = in.number<std::uint16_t>();
  r.flags = in.number<std::uint16_t>();
  return r;
}

// Reading can change a device, so the model takes the same step: model.dac.read() moves its cursor
// on and must run once for each real read. The status port's value is not checked, just its effect
// on the flip-flop.
std::uint8_t read_port(pc::Machine& m, Model& model, std::uint16_t port) {
  const std::uint8_t value = pc::in8(port);
  switch (port) {
    case pc::keyboard_data: check(value == model.last_key_byte, "0x60 holds the last byte"); break;
    case pc::attribute_index_value:
      check(value == model.attributes.index_byte, "0x3C0 reads the index");
      break;
    case pc::attribute_value_read:
      check(value == model.attributes.value(), "0x3C1 reads the register");
      break;
    case pc::dac_write_index:
      check(value == model.dac.write_index(), "0x3C8 reads the write index");
      break;
    case pc::dac_data: check(value == model.dac.read(), "0x3C9 reads the next level"); break;
    case pc::input_status: model.attributes.at_index = true; break;
    default: check(value == open_bus, "an unmapped port reads 0xFF"); break;
  }
  (void)m;
  return value;
}

// Ports without a case leave the model as it was, so check_devices fails if such a write changed
// any state it compares.
void write_port(Model& model, std::uint16_t port, std::uint8_t value) {
  pc::out8(port, value);
  switch (port) {
    case pc::attribute_index_value: model.attributes.write(value); break;
    case pc::dac_read_index: model.dac.set_read_index(value); break;
    case pc::dac_write_index: model.dac.set_write_index(value); break;
    case pc::dac_data: model.dac.write(value); break;
    default: break;
  }
}

void interrupt(pc::Machine& m, Model& model, fuzz::FuzzInput& in) {
  static constexpr std::uint8_t vectors[] = {0x10, 0x16, 0x33};
  const std::uint8_t pick = in.byte();
  // Picks of 250 and above are used as the vector number itself, which reaches vectors without a
  // service.
  const std::uint8_t vector = pick < 250 ? vectors[pick % 3] : pick;
  const pc::Registers r = any_registers(in, vector);
  // Counted before the call, since the call may take a key and the checks below depend on whether
  // one was waiting.
  const std::size_t keys_before = m.bios_keyboard().count();
  // Now and then a buffer at ES:BP, as write string takes one.
  const std::vector<std::uint8_t> es_bp =
      in.flag() ? in.bytes(in.byte()) : std::vector<std::uint8_t>{};
  const pc::Registers out = pc::interrupt(static_cast<pc::Vector>(vector), r, es_bp);
  const std::uint8_t ah = r.ah();
  if (vector == 0x10) {
    const std::uint8_t mode = r.al() & 0x7F;
    // For other modes the model stays put, so the DAC and the attribute controller are expected to
    // stay unchanged too.
    if (ah == 0x00 && (mode == 0x03 || mode == 0x13)) {
      model.dac.load(mode == 0x03 ? pc::text_mode_dac_palette() : pc::default_dac_palette());
      model.attributes.load(m.attributes());
      check(m.video_bios().mode() == static_cast<pc::VideoMode>(mode), "the mode asked for");
      if ((r.al() & 0x80) == 0) {
        const auto memory = m.video_memory();
        check(std::all_of(memory.begin(), memory.end(), [](std::uint8_t b) { return b == 0; }),
              "a mode set clears video memory");
      }
    } else if (ah == 0x0F) {
      check(out.al() == static_cast<std::uint8_t>(m.video_bios().mode()), "get mode");
    }
  } else if (vector == 0x16) {
    if (ah == 0x00 || ah == 0x10) {
      // An empty buffer: the baseline front end answers with Escape (whose
      // character depends on the shift keys held).
      check(keys_before > 0 || out.ah() == 0x01, "a waiting read ends, with Escape at worst");
      // The Escape came through the keyboard, so its port now holds the release code, 0x01 with
      // bit 7 set. With a key already waiting, no new byte arrives.
      if (keys_before == 0) {
        model.last_key_byte = 0x81;  // Escape pressed and released
      }
    } else if (ah == 0x01 || ah == 0x11) {
      check(out.zf() == (keys_before == 0), "the status's zero flag: no key waiting");
      check(m.bios_keyboard().count() == keys_before, "the status takes no key");
    }
  } else if (vector == 0x33) {
    if (!model.mouse) {
      // Reset is the one call that changes a register here: AX = 0 tells the program there is no
      // mouse. The model's hide count stays put as well.
      check(r.ax == 0x00 ? out.ax == 0 : out == r, "without a mouse nothing answers");
    } else if (r.ax == 0x00) {
      check(out.ax == 0xFFFF && out.bx == 3, "a reset reports a three-button mouse");
      model.pointer_level = -1;
    } else if (r.ax == 0x01) {
      // Hides add up while shows stop at 0: after a reset (-1) and two hides (-3), three shows are
      // needed, and a fourth changes nothing.
      model.pointer_level = std::min(model.pointer_level + 1, 0);
    } else if (r.ax == 0x02) {
      model.pointer_level = std::max(model.pointer_level - 1, -32768);
    } else if (r.ax == 0x03) {
      // Registers are unsigned, so a negative coordinate is compared in its 16-bit form: -1 reads
      // as 0xFFFF.
      check(out.cx == static_cast<std::uint16_t>(m.mouse().state().x) &&
                out.dx == static_cast<std::uint16_t>(m.mouse().state().y),
            "the position reads back");
    }
  } else {
    check(out == r, "a vector nobody serves returns the registers unchanged");
  }
}

// Compares the devices with the model whatever the last operation was, so a side effect on an
// unrelated device shows up at the operation that caused it.
void check_devices(pc::Machine& m, const Model& model) {
  check(model.dac.holds(m.dac().levels()), "the DAC holds the model's levels");
  const pc::AttributeController& a = m.attributes();
  check(a.read_index() == model.attributes.index_byte, "the attribute index byte");
  check((a.flip_flop() == pc::AttributeController::FlipFlop::index) == model.attributes.at_index,
        "the attribute flip-flop");
  for (std::size_t i = 0; i < model.attributes.regs.size(); ++i) {
    check(a.reg(i) == model.attributes.regs[i], "the attribute registers");
  }
  check(m.keyboard().data() == model.last_key_byte, "the keyboard's last byte");
  const std::size_t keys = m.bios_keyboard().count();
  check(keys <= pc::BiosKeyboard::capacity, "at most 15 keys wait");
  const std::uint16_t head = m.bios_data().read16(pc::bda::keyboard_head);
  const std::uint16_t tail = m.bios_data().read16(pc::bda::keyboard_tail);
  const auto inside = [](std::uint16_t p) {
    return p >= pc::bda::keyboard_buffer && p < pc::bda::keyboard_buffer_end && p % 2 == 0;
  };
  // Has to come before the count below: with both pointers inside the 32-byte ring their
  // difference stays between -32 and 32, so adding 32 cannot leave it negative.
  check(inside(head) && inside(tail), "the key buffer's pointers stay in the buffer");
  // A tail that has wrapped to 28 bytes below the head gives (-28 + 32) % 32 = 4 bytes, which is
  // two keys of two bytes.
  check(static_cast<std::size_t>((tail - head + 32) % 32) / 2 == keys,
        "the pointers count the keys");

  const pc::MouseDriver::State& s = m.mouse().state();
  check(s.min_x <= s.max_x && s.min_y <= s.max_y, "the mouse's limits are in order");
  check(s.x >= s.min_x && s.x <= s.max_x && s.y >= s.min_y && s.y <= s.max_y,
        "the mouse stays within its limits");
  check(s.pointer_level == model.pointer_level, "the pointer's hide count");

  // The tick count, in whole ticks of 65536 / 1193182 s since power-on.
  __extension__ using Wide = unsigned __int128;
  // The product needs more than 64 bits once the clock passes about 4.3 hours, and a single
  // advance can be longer than that. One second gives 18 ticks, the fraction dropped.
  const auto elapsed = static_cast<std::uint32_t>(Wide{m.clock().now_ns()} * 1193182U /
                                                  (Wide{65536} * 1'000'000'000U));
  // The sum wraps at 32 bits, which matters as the boot value can be any number. No return to 0 at
  // midnight is expected.
  check(pc::peek32(pc::bda::segment, pc::bda::tick_count) == model.boot_ticks + elapsed,
        "the tick count follows the clock");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  // Kept from input to input; the boot below gives the machine this input's tick count and mouse
  // setting.
  static pc::Machine m;
  const pc::MachineBinding binding(m);
  m.attach(nullptr);
  m.trace().enable(false);
  Model model;
  model.boot_ticks = in.number<std::uint32_t>();
  model.mouse = !in.flag();
  m.boot({.tick_count = model.boot_ticks, .mouse_installed = model.mouse});
  // Loaded after the boot, whose palette and registers are the starting point. From here on the
  // model changes through the operations alone.
  model.dac.load(m.dac().levels());
  model.attributes.load(m.attributes());

  // At most 64 operations, ending early when the input runs out. An operation cut short is
  // completed with zeros.
  for (int op = 0; op < 64 && !in.empty(); ++op) {
    switch (in.byte() % 12) {
      case 0: read_port(m, model, any_port(in)); break;
      case 1: {
        // Drawn in a statement of its own, so that the port's bytes come before the value's; the
        // order of evaluating two arguments of one call is not fixed.
        const std::uint16_t port = any_port(in);
        write_port(model, port, in.byte());
        break;
      }
      case 2: {
        const std::uint16_t port = any_port(in);
        const std::vector<std::uint8_t> bytes = in.bytes(in.byte());
        pc::out_block(port, bytes);
        // A block counts as that many single writes, so at the attribute port the flip-flop turns
        // with each byte and an odd length leaves it turned.
        for (const std::uint8_t b : bytes) {
          if (port == pc::dac_data) {
            model.dac.write(b);
          } else if (port == pc::attribute_index_value) {
            model.attributes.write(b);
          } else if (port == pc::dac_read_index) {
            model.dac.set_read_index(b);
          } else if (port == pc::dac_write_index) {
            model.dac.set_write_index(b);
          }
        }
        break;
      }
      case 3: {
        const std::uint16_t port = any_port(in);
        std::vector<std::uint8_t> bytes(in.byte());
        pc::in_block(port, bytes);
        // Each byte counts as one read. An empty block therefore neither moves the DAC's cursor
        // nor resets the flip-flop.
        for (const std::uint8_t b : bytes) {
          if (port == pc::dac_data) {
            check(b == model.dac.read(), "a block read of 0x3C9 gives the next levels");
          } else if (port == pc::input_status) {
            model.attributes.at_index = true;
          } else if (port == pc::keyboard_data) {
            check(b == model.last_key_byte, "a block read of 0x60 gives the last byte");
          }
        }
        break;
      }
      case 4:
      case 5: interrupt(m, model, in); break;
      case 6: {
        const auto segment = in.number<std::uint16_t>();
        const auto offset = in.number<std::uint16_t>();
        const std::uint8_t value = pc::peek8(segment, offset);
        // The sum is not cut to 20 bits: FFFF:FFFF is 0x10FFEF, above 1 MB, and must read as open
        // bus. Values from the BIOS data area, 0x400 to 0x4FF, are not judged here.
        const std::uint32_t address = (std::uint32_t{segment} << 4) + offset;
        if (address >= 0xA0000 && address < 0xB0000) {
          check(value == m.video_memory()[address - 0xA0000], "0xA0000.. is video memory");
        } else if (address >= 0xB8000 && address < 0xC0000) {
          check(value == m.text_memory()[address - 0xB8000], "0xB8000.. is the text page memory");
        } else if (address < 0x400 || address >= 0x500) {
          check(value == open_bus, "nothing else is there");
        }
        break;
      }
      case 7: {
        const std::uint8_t byte = in.byte();
        // Any byte is sent, whether or not it is a scan code; the port must hold it even if it
        // yields no key.
        m.keyboard().receive(byte);
        model.last_key_byte = byte;
        break;
      }
      // The positions are signed 16-bit and can lie far outside the limits on either side;
      // check_devices then expects the mouse inside them.
      case 8: m.mouse().move_to(in.number<std::int16_t>(), in.number<std::int16_t>()); break;
      case 9: m.mouse().set_buttons(in.number<std::uint16_t>()); break;
      case 10:
        // The shift leaves 44 bits, up to about 4.9 hours in one step; the other branch stays
        // under 4.3 seconds.
        m.clock().advance_ns(in.flag() ? in.number<std::uint64_t>() >> 20
                                       : in.number<std::uint32_t>());
        break;
      default: {
        // A 16-bit offset reaches the full 64 KB, past the 64000 bytes of the picture, so mode
        // sets and memory reads meet data there too.
        const std::size_t at = in.number<std::uint16_t>();
        m.video_memory()[at] = in.byte();
        break;
      }
    }
    check_devices(m, model);
  }
  return 0;
}
