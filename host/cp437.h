// The PC's character set, code page 437, in Unicode: what a text mode cell's
// character looks like on a terminal or a page.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// The character's UTF-8 (one to three bytes).
[[nodiscard]] std::string_view cp437_utf8(std::uint8_t character);

}  // namespace host
