// Hue, saturation and lightness of a palette entry, and the palette order.
//
//   float h, l, s;
//   rgb_to_hsl(63, 0, 0, h, l, s);       // 0, 0.4921875, 0.969230771
//   merge_sort(palette, 256, 3, compare_hsl);
//
// The formulas are this system's own and differ from the textbook ones in
// places; the palette order depends on exactly these values. Every named
// value is held in single precision; each formula is evaluated in double and
// its result reduced to single.
#pragma once

namespace colour {

// Levels 0..63 (whole numbers held as floats) to hue in degrees (0 <= h <
// 360), lightness (0..63/64) and saturation (0 <= s < 1).
void rgb_to_hsl(float red, float green, float blue, float& hue, float& lightness,
                float& saturation);

// Orders two entries (pointers to toolkit::Rgb6) by hue, then saturation, then
// lightness: hues less than 10 degrees apart and saturations less than 0.1
// apart count as equal, so this equality is not transitive. Returns -1, 0
// or 1.
int compare_hsl(const void* a, const void* b);

}  // namespace colour
