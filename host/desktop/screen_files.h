// The files a run writes from the final screen: the raw dump (its layout in
// host/screen_image.h) and the indexed PNG screenshot.
//
//   PNG:  320 x 200, 8-bit indexed, the DAC widened to 8 bits as the palette.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/desktop/output_file.h"
#include "host/screen_image.h"

namespace host {

// Write into an open OutputFile; false, with the cause in file.error(),
// when writing failed.
bool write_dump(OutputFile& file, const ScreenImage& image);
bool write_png(OutputFile& file, const ScreenImage& image);

}  // namespace host
