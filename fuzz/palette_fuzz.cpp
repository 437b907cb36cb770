// Palette set, fade and get with any index, count and span, between raw
// writes and reads of the DAC's ports, against a model of the DAC: 768
// six-bit levels, a write cursor and a read cursor, each an entry and a
// component that move on by one byte at a time and wrap from entry 255 to 0.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/dac_model.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "pc/virtual/machine.h"
#include "pc/virtual/machine_binding.h"
#include "toolkit/vga.h"

using toolkit::Rgb6;

namespace {

using fuzz::check;
using fuzz::DacModel;

// How many entries an operation moves: `count` of them, none for a negative
// count, and never more than the span holds.
std::size_t entries_moved(int count, std::size_t span_entries) {
  return count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), span_entries);
}

int any_int(fuzz::FuzzInput& in) {
  switch (in.byte() % 3) {
    case 0: return in.number<std::int32_t>();
    case 1: return static_cast<int>(in.byte()) - 8;
    default: return static_cast<int>(in.number<std::uint16_t>() % 600) - 50;
  }
}

// A span of its own size on the heap, so that a read or write past it is
// caught.
std::vector<Rgb6> any_colours(fuzz::FuzzInput& in) {
  std::vector<Rgb6> colours(in.byte() % 2 == 0 ? in.byte() : in.number<std::uint16_t>() % 700);
  for (Rgb6& c : colours) {
    c = {in.byte(), in.byte(), in.byte()};
  }
  return colours;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  static pc::Machine machine;
  const pc::MachineBinding binding(machine);
  machine.attach(nullptr);
  machine.boot();
  // As the BIOS left it: its own palette, both cursors at entry 0.
  DacModel model;
  model.load(machine.dac().levels());

  for (int op = 0; op < 24 && !in.empty(); ++op) {
    switch (in.byte() % 8) {
      case 0: {
        const int index = any_int(in);
        const int r = any_int(in), g = any_int(in), b = any_int(in);
        toolkit::set_palette_entry(index, r, g, b);
        model.set_write_index(static_cast<std::uint8_t>(index));
        model.write(static_cast<std::uint8_t>(r));
        model.write(static_cast<std::uint8_t>(g));
        model.write(static_cast<std::uint8_t>(b));
        break;
      }
      case 1: {
        const int first = any_int(in);
        const int count = any_int(in);
        const std::vector<Rgb6> colours = any_colours(in);
        toolkit::set_palette(first, count, colours);
        model.set_write_index(static_cast<std::uint8_t>(first));
        for (std::size_t i = 0; i < entries_moved(count, colours.size()); ++i) {
          model.write(colours[i].red);
          model.write(colours[i].green);
          model.write(colours[i].blue);
        }
        break;
      }
      case 2: {
        const int first = any_int(in);
        const int count = any_int(in);
        const std::vector<Rgb6> colours = any_colours(in);
        const int r = any_int(in), g = any_int(in), b = any_int(in);
        const auto level =
            static_cast<std::uint16_t>(in.flag() ? in.byte() : in.number<std::uint16_t>());
        toolkit::set_palette_faded(first, count, colours, r, g, b, level);
        model.set_write_index(static_cast<std::uint8_t>(first));
        const unsigned targets[3] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                     static_cast<std::uint8_t>(b)};
        for (std::size_t i = 0; i < entries_moved(count, colours.size()); ++i) {
          const std::uint8_t own[3] = {colours[i].red, colours[i].green, colours[i].blue};
          for (int k = 0; k < 3; ++k) {
            // level/256 of the colour, the rest of the target, rounded down.
            const unsigned blended =
                level >= 256 ? own[k] : (own[k] * level + targets[k] * (256U - level)) >> 8;
            check(blended <= 255, "a blended component fits a byte");
            model.write(static_cast<std::uint8_t>(blended));
          }
        }
        break;
      }
      case 3: {
        const int first = any_int(in);
        const int count = any_int(in);
        std::vector<Rgb6> colours = any_colours(in);
        const std::vector<Rgb6> before = colours;
        toolkit::get_palette(first, count, colours);
        model.set_read_index(static_cast<std::uint8_t>(first));
        const std::size_t n = entries_moved(count, colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i) {
          if (i < n) {
            const std::uint8_t r = model.read(), g = model.read(), b = model.read();
            check(colours[i].red == r && colours[i].green == g && colours[i].blue == b,
                  "get_palette reads the DAC's entries from `first` on");
          } else {
            check(colours[i].red == before[i].red && colours[i].green == before[i].green &&
                      colours[i].blue == before[i].blue,
                  "get_palette leaves the span past `count` alone");
          }
        }
        break;
      }
      // Raw port traffic, which may leave a cursor inside an entry.
      case 4: {
        const std::uint8_t i = in.byte();
        pc::out8(pc::dac_write_index, i);
        model.set_write_index(i);
        break;
      }
      case 5: {
        const std::uint8_t i = in.byte();
        pc::out8(pc::dac_read_index, i);
        model.set_read_index(i);
        break;
      }
      case 6: {
        const std::uint8_t v = in.byte();
        pc::out8(pc::dac_data, v);
        model.write(v);
        break;
      }
      default:
        check(pc::in8(pc::dac_data) == model.read(), "a data read gives the next level");
        break;
    }
    check(model.holds(machine.dac().levels()), "the DAC holds the model's levels");
    check(pc::in8(pc::dac_write_index) == model.write_index(),
          "the write index reads back as the model's entry");
  }
  return 0;
}
