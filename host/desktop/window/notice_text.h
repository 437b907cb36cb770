// The window's short notices ("screenshot mode13-0000.png", "PAUSED"),
// drawn by the front end over the picture in the window's own pixels with a
// small font of its own: 5 x 7 letters in both cases (file names keep
// theirs), digits and a little punctuation.
// Never in video memory, so never in a screenshot or a recording.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/desktop/window/window_picture.h"

namespace host {

inline constexpr int glyph_width = 5;
inline constexpr int glyph_height = 7;

// The rows of `c`'s glyph, top first, bit 4 the leftmost column; a
// character the font lacks is a blank.
[[nodiscard]] const std::uint8_t* glyph_rows(char c);

struct NoticeColours {
  std::uint32_t box = 0;
  std::uint32_t text = 0;
};

// Draws `text` on a box at (`x`, `y`) of the target, each dot of the font
// `dot` x `dot` pixels; what falls outside the target is cut.
void draw_notice(const PixelTarget& target, std::string_view text, int x, int y, int dot,
                 NoticeColours colours);

// The width and height in pixels of the box draw_notice draws.
[[nodiscard]] Size notice_size(std::string_view text, int dot);

}  // namespace host
