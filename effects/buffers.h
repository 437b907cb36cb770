// The program-wide buffers the image effects work on. The program allocates
// them at set-up and releases them at exit.
//
//   Palette     256 entries, as sorted and loaded into the adapter
//   ShadeTable  64 rows of 256 colour numbers: entry [row * 256 + c] is the
//               colour that colour c becomes under shade row `row`
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/rgb6.h"

namespace effects {

inline constexpr std::size_t shade_rows = 64;
inline constexpr std::size_t shade_table_bytes = shade_rows * 256;

extern toolkit::Rgb6* Palette;
extern std::uint8_t* ShadeTable;

}  // namespace effects
