// A palette through the toolkit's names for it: toolkit::Rgb6,
// toolkit::palette_entries and toolkit::palette_bytes, or, built with
// OLD_NAMES, the names they had outside the namespace, which programs
// written with them still compile with (each use a deprecation warning).
// The exit status says whether the DAC took the palette.
#include <mode13/toolkit/rgb6.h>
#include <mode13/toolkit/vga.h>

#include <array>
#include <cstring>
#include <type_traits>

#ifdef OLD_NAMES
using Entry = Rgb6;
constexpr std::size_t entries = palette_entries;
constexpr std::size_t bytes = palette_bytes;
#else
using Entry = toolkit::Rgb6;
constexpr std::size_t entries = toolkit::palette_entries;
constexpr std::size_t bytes = toolkit::palette_bytes;
#endif

static_assert(std::is_same_v<Entry, toolkit::Rgb6>, "the old name is the same type");
static_assert(entries == 256 && bytes == 768, "256 entries of three bytes");

int main() {
  std::array<Entry, entries> colours{};
  for (std::size_t i = 0; i < entries; ++i) {
    colours[i] = Entry{static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                       static_cast<std::uint8_t>(63 - i % 64)};
  }
  toolkit::set_video_mode(1);
  toolkit::set_palette(0, static_cast<int>(entries), colours);
  std::array<Entry, entries> back{};
  toolkit::get_palette(0, static_cast<int>(entries), back);
  return std::memcmp(back.data(), colours.data(), bytes) == 0 ? 0 : 1;
}
