/*
 * Dispatches the video calls and carries out mode sets and font loads; the text services it calls
 * work from the state left here. A mode set brings memory, palette, attribute registers and the
 * BIOS data area into step, and the row count and cursors are later read back from that data area.
 * The palettes are built at compile time.
 */
#include "pc/virtual/video_bios.h"

#include <algorithm>
#include <array>

#include "pc/interrupt_functions.h"

namespace pc {

namespace {

constexpr std::array<std::uint8_t, AttributeController::registers> text_mode_attributes = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};

constexpr std::array<std::uint8_t, AttributeController::registers> graphics_mode_attributes = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
    0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};

constexpr std::array<std::uint8_t, 48> text_colours = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x2A, 0x00, 0x00, 0x2A, 0x2A, 0x2A, 0x00, 0x00, 0x2A,
    0x00, 0x2A, 0x2A, 0x15, 0x00, 0x2A, 0x2A, 0x2A, 0x15, 0x15, 0x15, 0x15, 0x15, 0x3F, 0x15, 0x3F,
    0x15, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x15, 0x3F, 0x15, 0x3F, 0x3F, 0x3F, 0x15, 0x3F, 0x3F, 0x3F};

// Fills entries in order through one running index: 16 text colours, 16 greys and 216 cube colours
// make 248, or 744 of the 768 bytes.
constexpr std::array<std::uint8_t, VgaDac::bytes> make_default_palette() {
  std::array<std::uint8_t, VgaDac::bytes> levels{};
  std::size_t p = 0;
  for (const std::uint8_t level : text_colours) {
    levels[p++] = level;
  }
  for (unsigned grey = 0; grey < 16; ++grey) {
    // Scales 0..15 to 0..63, the 7 rounding to the nearest level: grey 1 gives 70 / 15 = 4, grey 8
    // gives 511 / 15 = 34, grey 15 gives 63.
    const auto level = static_cast<std::uint8_t>((grey * 63 + 7) / 15);
    levels[p++] = level;
    levels[p++] = level;
    levels[p++] = level;
  }
  constexpr std::array<std::uint8_t, 6> cube = {0, 12, 25, 38, 50, 63};
  // Red changes fastest and blue slowest, so a cube colour sits at entry 32 + r + 6g + 36b, with
  // r, g and b the steps 0..5.
  for (const std::uint8_t b : cube) {
    for (const std::uint8_t g : cube) {
      for (const std::uint8_t r : cube) {
        levels[p++] = r;
        levels[p++] = g;
        levels[p++] = b;
      }
    }
  }
  return levels;  // entries 248..255 stay black
}

constexpr std::array<std::uint8_t, VgaDac::bytes> default_palette = make_default_palette();

// Text mode's palette registers leave the BIOS pointing colour 6 at entry
// 0x14 and colours 8..15 at entries 0x38..0x3F, so in text mode those
// entries carry the text colours too, as on every VGA.
constexpr std::array<std::uint8_t, VgaDac::bytes> make_text_palette() {
  std::array<std::uint8_t, VgaDac::bytes> levels = default_palette;
  for (std::size_t colour = 0; colour < 16; ++colour) {
    // Colour 6 goes to entry 0x14, bytes 60 to 62, replacing a grey of the default palette. Where
    // entry and colour are equal the same levels are written again.
    const std::size_t entry = text_mode_attributes[colour];
    for (std::size_t c = 0; c < 3; ++c) {
      levels[3 * entry + c] = text_colours[3 * colour + c];
    }
  }
  return levels;
}

constexpr std::array<std::uint8_t, VgaDac::bytes> text_palette = make_text_palette();

}  // namespace

std::span<const std::uint8_t, VgaDac::bytes> default_dac_palette() {
  return default_palette;
}

std::span<const std::uint8_t, VgaDac::bytes> text_mode_dac_palette() {
  return text_palette;
}

void VideoBios::reset() {
  // A mode set leaves this count alone, so it has to be cleared here.
  font_loads_ = 0;
  set_mode(VideoMode::text_80x25, false);
}

void VideoBios::set_mode(VideoMode mode, bool keep_memory) {
  mode_ = mode;
  // Each mode set drops a loaded 8 x 8 font, so a program wanting 50 rows must load it again
  // afterwards.
  font_ = TextFont::rom_8x16;
  const bool text = mode == VideoMode::text_80x25;
  if (!keep_memory) {
    std::fill(video_memory_.begin(), video_memory_.end(), std::uint8_t{0});
    if (text) {
      // Blank cells: a space in light grey on black.
      for (std::size_t i = 0; i + 1 < text_memory_.size(); i += 2) {
        text_memory_[i] = ' ';
        text_memory_[i + 1] = default_attribute;
      }
    }
  }
  dac_.load(text ? text_palette : default_palette);
  attributes_.load(text ? text_mode_attributes : graphics_mode_attributes);
  bda_.write8(bda::video_mode, static_cast<std::uint8_t>(mode));
  bda_.write16(bda::text_columns, text ? text_columns : graphics_text_columns);
  // Stored less one; rows() adds the one back, and the text services take their bounds from it.
  bda_.write8(bda::text_rows_less_one,
              static_cast<std::uint8_t>((text ? text_rows : graphics_text_rows) - 1));
  bda_.write16(bda::character_height, text ? 16 : 8);
  bda_.write16(bda::cursor_shape, text ? 0x0607 : 0x0000);
  bda_.write8(bda::active_page, 0);
  // The cursors of all eight pages go home, two bytes each, even when memory is kept.
  for (std::uint16_t page = 0; page < 8; ++page) {
    bda_.write16(static_cast<std::uint16_t>(bda::cursor_positions + 2 * page), 0);
  }
}

// In text mode the 8 x 8 glyphs give 50 rows on the same 400 lines.
void VideoBios::load_8x8_font() {
  font_ = TextFont::rom_8x8;
  ++font_loads_;
  // In mode 0x13 the load is still recorded and counted, but the grid stays as it is, since that
  // mode draws 8-row glyphs anyway.
  if (mode_ == VideoMode::text_80x25) {
    bda_.write8(bda::text_rows_less_one, 2 * text_rows - 1);
    bda_.write16(bda::character_height, 8);
  }
}

Registers VideoBios::service(Registers in, std::span<const std::uint8_t> string) {
  // Starting from a copy means that services and modes not handled below return the registers
  // unchanged.
  Registers out = in;
  const bool graphics = mode_ == VideoMode::graphics_320x200;
  switch (static_cast<VideoFunction>(in.ah())) {
    case VideoFunction::set_mode: {
      // The keep bit is split off before the mode is compared: AL = 0x93 asks for mode 0x13 with
      // memory kept.
      const auto requested = static_cast<std::uint8_t>(in.al() & ~keep_memory_bit);
      const bool keep = (in.al() & keep_memory_bit) != 0;
      if (requested == static_cast<std::uint8_t>(VideoMode::text_80x25)) {
        set_mode(VideoMode::text_80x25, keep);
      } else if (requested == static_cast<std::uint8_t>(VideoMode::graphics_320x200)) {
        set_mode(VideoMode::graphics_320x200, keep);
      }
      break;
    }
    case VideoFunction::get_mode:
      // Text mode gives 80 << 8 | 0x03 = 0x5003. The keep bit of the mode set does not show up
      // here.
      out.ax = static_cast<std::uint16_t>(bda_.read16(bda::text_columns) << 8 |
                                          static_cast<std::uint8_t>(mode_));
      // Reports page 0 in BH and leaves BL alone.
      out.bx = static_cast<std::uint16_t>(out.bx & 0x00FF);
      break;
    case VideoFunction::character_generator:
      // The pc:: is needed: inside the class the plain name means the member function, not the
      // constant.
      if (in.al() == pc::load_8x8_font) {
        load_8x8_font();
      }
      break;
    case VideoFunction::set_cursor:
      set_cursor(static_cast<std::uint8_t>(in.bx >> 8),
                 {.column = in.dx & 0xFF, .row = in.dx >> 8});
      break;
    case VideoFunction::get_cursor: out = read_cursor(in); break;
    case VideoFunction::write_character: write_character(in); break;
    case VideoFunction::teletype:
      // In text mode BL is not passed on, so each cell keeps its attribute.
      teletype(
          static_cast<std::uint8_t>(in.bx >> 8), in.al(),
          graphics ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(in.bx)) : std::nullopt);
      break;
    case VideoFunction::write_string: write_string(in, string); break;
    default: break;
  }
  return out;
}

}  // namespace pc
