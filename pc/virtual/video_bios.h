// The video BIOS behind int 0x10.
//
//   AH    AL      service
//   0x00  mode    set mode 0x03 (80 x 25 text) or 0x13 (320 x 200, 256
//                 colours); bit 7 of AL keeps video memory, otherwise it is
//                 cleared. Loads the BIOS's default DAC palette and the
//                 attribute controller's values for the mode.
//   0x02          set cursor: BH = page, DH = row, DL = column
//   0x03          read cursor: DH = row, DL = column, CX = cursor shape
//   0x09          write character and attribute: AL, BL (mode 0x13: the
//                 colour), CX times from the cursor on, the cursor stays
//   0x0E          teletype output: AL at the cursor, which moves on; bell,
//                 backspace, line feed and carriage return act; the screen
//                 scrolls up at the bottom. Text mode keeps the cell's
//                 attribute; mode 0x13 draws in colour BL
//   0x0F          get mode: AL = mode, AH = columns, BH = page
//   0x11  0x12    load the ROM's 8 x 8 font into block 0: 50 text rows
//   0x13          write string: CX characters (AL bit 1: character and
//                 attribute pairs) from ES:BP at row DH, column DL, as
//                 teletype output does; AL bit 0 leaves the cursor after it
//
// Text mode writes cells into the text page at B800:0000 (80 columns, 2
// bytes a cell, a page every 4 KiB, 8 KiB with 50 rows); mode 0x13 draws
// the ROM's 8 x 8 glyphs into its 40 x 25 grid, the glyph's pixels in the
// colour and the rest of its cell black. Other modes and services are not
// there: the call returns unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pc/registers.h"
#include "pc/video_modes.h"
#include "pc/virtual/attribute_controller.h"
#include "pc/virtual/bios_data_area.h"
#include "pc/virtual/vga_dac.h"

namespace pc {

enum class TextFont : std::uint8_t { rom_8x16, rom_8x8 };

class VideoBios {
 public:
  VideoBios(VgaDac& dac, AttributeController& attributes, BiosDataArea& bda,
            std::span<std::uint8_t> video_memory, std::span<std::uint8_t> text_memory)
      : dac_(dac),
        attributes_(attributes),
        bda_(bda),
        video_memory_(video_memory),
        text_memory_(text_memory) {}

  void reset();  // the state after the power-on self test: mode 0x03
  // `string` is what ES:BP points at, for write string.
  Registers service(Registers in, std::span<const std::uint8_t> string = {});

  [[nodiscard]] VideoMode mode() const { return mode_; }
  [[nodiscard]] TextFont font() const { return font_; }
  [[nodiscard]] unsigned font_loads() const { return font_loads_; }
  // The text grid of the mode: 80 x 25 (or 50), mode 0x13's 40 x 25.
  [[nodiscard]] int columns() const;
  [[nodiscard]] int rows() const;
  // The height of the glyphs text mode shows: 16, or 8 once loaded.
  [[nodiscard]] int glyph_height() const { return font_ == TextFont::rom_8x8 ? 8 : 16; }
  // The offset of `page` in the text page memory.
  [[nodiscard]] std::size_t page_offset(std::uint8_t page) const;

  // What the BIOS keeps besides the data area and the adapter (a kept point
  // of a run: pc/virtual/machine_state.h).
  struct State {
    VideoMode mode = VideoMode::text_80x25;
    TextFont font = TextFont::rom_8x16;
    unsigned font_loads = 0;
  };
  [[nodiscard]] State state() const { return {mode_, font_, font_loads_}; }
  void restore(const State& state) {
    mode_ = state.mode;
    font_ = state.font;
    font_loads_ = state.font_loads;
  }

 private:
  struct Cursor {
    int column = 0;
    int row = 0;
  };

  void set_mode(VideoMode mode, bool keep_memory);
  void load_8x8_font();
  // The text services (video_bios_text.cpp).
  [[nodiscard]] std::uint8_t text_page(std::uint8_t page) const;
  [[nodiscard]] Cursor cursor(std::uint8_t page) const;
  void set_cursor(std::uint8_t page, Cursor at);
  [[nodiscard]] Registers read_cursor(Registers in) const;
  void put_cell(std::uint8_t page, int cell, std::uint8_t character,
                std::optional<std::uint8_t> attribute);
  void write_character(Registers in);
  void teletype(std::uint8_t page, std::uint8_t character, std::optional<std::uint8_t> attribute);
  void scroll_up(std::uint8_t page);
  void write_string(Registers in, std::span<const std::uint8_t> string);

  VgaDac& dac_;
  AttributeController& attributes_;
  BiosDataArea& bda_;
  std::span<std::uint8_t> video_memory_;
  std::span<std::uint8_t> text_memory_;
  VideoMode mode_ = VideoMode::text_80x25;
  TextFont font_ = TextFont::rom_8x16;
  unsigned font_loads_ = 0;
};

// The DAC palette this BIOS loads at a mode set: the 16 text colours, 16
// greys, a 6 x 6 x 6 colour cube, then black.
[[nodiscard]] std::span<const std::uint8_t, VgaDac::bytes> default_dac_palette();
// The one it loads at a text mode set: the same, with the text colours also
// in the entries the text palette registers point at (0x14, 0x38..0x3F).
[[nodiscard]] std::span<const std::uint8_t, VgaDac::bytes> text_mode_dac_palette();

}  // namespace pc
