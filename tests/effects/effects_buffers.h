// Test helper: the program-wide buffers the image effects work on, owned by
// a test and released (pointers back to nullptr) when it ends.
//
//   EffectsBuffers buffers;          // Palette, ShadeTable, BucketList, BucketEnds
//   buffers.palette[7] = {63, 0, 0};
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/buffers.h"
#include "tests/colour/colour_fixtures.h"
#include "toolkit/vga.h"

namespace effects_test {

class EffectsBuffers {
 public:
  static constexpr std::uint8_t guard_value = 0x5A;
  static constexpr std::size_t table_guard_bytes = 4096;

  EffectsBuffers() : shade_(effects::shade_table_bytes + table_guard_bytes, guard_value) {
    palette.fill({0, 0, 0});
    effects::Palette = palette.data();
    effects::ShadeTable = shade_.data();
  }
  EffectsBuffers(const EffectsBuffers&) = delete;
  EffectsBuffers& operator=(const EffectsBuffers&) = delete;
  ~EffectsBuffers() {
    effects::Palette = nullptr;
    effects::ShadeTable = nullptr;
  }

  // The table's 16384 entries and, after them, a guard that must stay.
  [[nodiscard]] std::uint8_t* table() { return shade_.data(); }
  [[nodiscard]] bool guard_intact() const {
    for (std::size_t i = effects::shade_table_bytes; i < shade_.size(); ++i) {
      if (shade_[i] != guard_value) {
        return false;
      }
    }
    return true;
  }

  colour_test::Palette palette{};
  colour_test::IndexBuffers index;

 private:
  std::vector<std::uint8_t> shade_;
};

// The pixels of the draw page in columns x0..x1-1 and rows y0..y1-1, row
// by row.
inline std::vector<std::uint8_t> screen_area(int x0, int y0, int x1, int y1) {
  std::vector<std::uint8_t> area;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      area.push_back(static_cast<std::uint8_t>(toolkit::get_pixel(x, y)));
    }
  }
  return area;
}

}  // namespace effects_test
