// HSL conversion and the palette order's comparator.
//
// For levels 0..63, the palette's range: hue in [0, 360) and in the sextants
// of the largest component, lightness exactly (min + max) / 128, saturation
// in [0, 1) with S (1 - L) = L - min, and grey giving hue and saturation 0.
// The comparator is antisymmetric, says 0 for an entry against itself, and
// follows the hues wherever they are 10 degrees or more apart. Entries with
// any byte levels, and floats of any value, convert and compare without
// fault; sorting any array of entries gives a permutation of it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/array_sort.h"
#include "colour/hsl.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "toolkit/rgb6.h"

using toolkit::Rgb6;

namespace {

using fuzz::check;

struct Hsl {
  float hue, lightness, saturation;
};

Hsl hsl_of(const Rgb6& c) {
  Hsl h{};
  colour::rgb_to_hsl(c.red, c.green, c.blue, h.hue, h.lightness, h.saturation);
  return h;
}

void check_in_range(const Rgb6& c) {
  const Hsl h = hsl_of(c);
  const int low = std::min({c.red, c.green, c.blue});
  const int high = std::max({c.red, c.green, c.blue});
  check(h.lightness == static_cast<float>((low + high) / 128.0), "lightness is (min + max) / 2");
  check(h.hue >= 0 && h.hue < 360, "hue in [0, 360)");
  check(h.saturation >= 0 && h.saturation < 1, "saturation in [0, 1)");
  if (low == high) {
    check(h.hue == 0 && h.saturation == 0, "a grey has hue and saturation 0");
    return;
  }
  const double l = h.lightness;
  const double m = low / 64.0;
  check(std::fabs(h.saturation * (1 - l) - (l - m)) < 1e-6, "S (1 - L) = L - min");
  // The branch goes by the first of red, green, blue that holds the largest
  // level; its hue lies within that component's 120 degrees.
  const float tolerance = 1e-3F;
  if (c.red == high) {
    check(h.hue <= 60 + tolerance || h.hue >= 300 - tolerance, "red's hues");
  } else if (c.green == high) {
    check(h.hue >= 60 - tolerance && h.hue <= 180 + tolerance, "green's hues");
  } else {
    check(h.hue >= 180 - tolerance && h.hue <= 300 + tolerance, "blue's hues");
  }
}

void check_comparison(const Rgb6& a, const Rgb6& b, bool in_range) {
  const int ab = colour::compare_hsl(&a, &b);
  const int ba = colour::compare_hsl(&b, &a);
  check(ab >= -1 && ab <= 1, "the comparator answers -1, 0 or 1");
  check(colour::compare_hsl(&a, &a) == 0 || !in_range, "an entry equals itself");
  if (!in_range) {
    return;
  }
  check(ab == -ba, "swapping the entries negates the answer");
  const float dh = hsl_of(a).hue - hsl_of(b).hue;
  if (dh >= 10) {
    check(ab == 1, "a hue 10 degrees or more above sorts after");
  } else if (dh <= -10) {
    check(ab == -1, "a hue 10 degrees or more below sorts before");
  }
}

Rgb6 level_entry(fuzz::FuzzInput& in) {
  return {static_cast<std::uint8_t>(in.byte() & 63), static_cast<std::uint8_t>(in.byte() & 63),
          static_cast<std::uint8_t>(in.byte() & 63)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const Rgb6 a = level_entry(in);
  const Rgb6 b = level_entry(in);
  check_in_range(a);
  check_in_range(b);
  check_comparison(a, b, true);

  // Outside the palette's range: bytes of any level, and any float.
  const Rgb6 wide_a{in.byte(), in.byte(), in.byte()};
  const Rgb6 wide_b{in.byte(), in.byte(), in.byte()};
  check_comparison(wide_a, wide_b, false);
  Hsl any{};
  const auto red = std::bit_cast<float>(in.number<std::uint32_t>());
  const auto green = std::bit_cast<float>(in.number<std::uint32_t>());
  const auto blue = std::bit_cast<float>(in.number<std::uint32_t>());
  colour::rgb_to_hsl(red, green, blue, any.hue, any.lightness, any.saturation);

  std::vector<Rgb6> entries(in.remaining() / 3);
  for (Rgb6& e : entries) {
    e = in.flag() ? Rgb6{in.byte(), in.byte(), in.byte()} : level_entry(in);
  }
  std::vector<Rgb6> sorted = entries;
  colour::merge_sort(sorted.data(), sorted.size(), sizeof(Rgb6), colour::compare_hsl);
  const auto key = [](const Rgb6& e) { return e.red << 16 | e.green << 8 | e.blue; };
  const auto by_key = [&key](const Rgb6& x, const Rgb6& y) { return key(x) < key(y); };
  std::sort(entries.begin(), entries.end(), by_key);
  std::sort(sorted.begin(), sorted.end(), by_key);
  check(std::equal(entries.begin(), entries.end(), sorted.begin(),
                   [&key](const Rgb6& x, const Rgb6& y) { return key(x) == key(y); }),
        "sorting keeps every entry");
  return 0;
}
