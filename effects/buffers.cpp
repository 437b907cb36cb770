/*
 * Holds the effects' shared buffer pointers, null until the program sets them.
 */
#include "effects/buffers.h"

using toolkit::Rgb6;

namespace effects {

Rgb6* Palette = nullptr;
std::uint8_t* ShadeTable = nullptr;

}  // namespace effects
