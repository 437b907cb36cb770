// The VGA screen and palette: mode switch, the draw page, pixels, the DAC and
// the vertical retrace.
//
//   set_video_mode(1);                   // 320 x 200, 256 colours
//   set_palette(0, 256, palette);        // load all 256 entries
//   put_pixel(10, 20, 42);
//   int c = get_pixel(10, 20);           // 42
//
// Colour numbers, entry numbers and palette components count with their low
// 8 bits. Pixel coordinates off the 320 x 200 page read as 0 and write
// nothing. Colour arrays are spans of entries; an operation moves at most as
// many entries as the span holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/video_modes.h"
#include "toolkit/rgb6.h"

namespace toolkit {

inline constexpr int screen_width = pc::graphics_width;
inline constexpr int screen_height = pc::graphics_height;
inline constexpr std::size_t page_bytes = pc::graphics_bytes;

using Page = std::span<std::uint8_t, page_bytes>;

// The page that the pixel operations, the drawing primitives and
// copy_to_screen (as its source) address: the Screen after set_video_mode.
extern Page draw_page;

// Bit 0 set: mode 0x13; clear: text mode 0x03, with palette registers 1..15
// selecting DAC entries 1..15 and blinking off; bit 4 (text mode only) also
// loads the 8 x 8 font. The high byte must be 0. The Screen becomes the draw
// page.
void set_video_mode(int flags);
// As set_video_mode, but `page` becomes the draw page.
void set_video_mode_page(int flags, Page page);
// Copies the draw page to the Screen.
void copy_to_screen();

void set_palette_entry(int index, int red, int green, int blue);
// Loads `count` entries from `first` on (wrapping from 255 to 0).
void set_palette(int first, int count, std::span<const Rgb6> colours);
// Loads `count` entries blended towards (red, green, blue): `level` is the
// share of `colours` in 256ths; 256 or more loads `colours` unchanged.
void set_palette_faded(int first, int count, std::span<const Rgb6> colours, int red, int green,
                       int blue, std::uint16_t level);
// Reads `count` entries from `first` on into `colours`.
void get_palette(int first, int count, std::span<Rgb6> colours);

void put_pixel(int x, int y, int colour);
int get_pixel(int x, int y);

// Returns at the start of a vertical retrace (the next one, if one is under
// way).
void wait_retrace();

}  // namespace toolkit
