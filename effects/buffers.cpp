#include "effects/buffers.h"

namespace effects {

Rgb6* Palette = nullptr;
std::uint8_t* ShadeTable = nullptr;

}  // namespace effects
