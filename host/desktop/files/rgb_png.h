// An RGB picture as a PNG: 8 bits a channel, no palette, no text.
#pragma once

#include <cstdint>
#include <span>

#include "host/desktop/files/output_file.h"

namespace host {

// `rgb` holds width x height pixels of three bytes, row after row; false,
// with the cause in file.error(), when writing failed or the sizes do not
// agree.
[[nodiscard]] bool write_rgb_png(OutputFile& file, int width, int height,
                                 std::span<const std::uint8_t> rgb);

}  // namespace host
