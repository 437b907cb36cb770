// The video BIOS behind int 0x10.
//
//   AH    AL      service
//   0x00  mode    set mode 0x03 (80 x 25 text) or 0x13 (320 x 200, 256
//                 colours); bit 7 of AL keeps video memory, otherwise it is
//                 cleared. Loads the BIOS's default DAC palette and the
//                 attribute controller's values for the mode.
//   0x0F          get mode: AL = mode, AH = columns, BH = page
//   0x11  0x12    load the ROM's 8 x 8 font into block 0 (recorded)
//
// Other modes and services are not there: the call returns unchanged.
// Text mode is recorded, not rendered.
#pragma once

#include <cstdint>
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
            std::span<std::uint8_t> video_memory)
      : dac_(dac), attributes_(attributes), bda_(bda), video_memory_(video_memory) {}

  void reset();  // the state after the power-on self test: mode 0x03
  Registers service(Registers in);

  [[nodiscard]] VideoMode mode() const { return mode_; }
  [[nodiscard]] TextFont font() const { return font_; }
  [[nodiscard]] unsigned font_loads() const { return font_loads_; }

 private:
  void set_mode(VideoMode mode, bool keep_memory);

  VgaDac& dac_;
  AttributeController& attributes_;
  BiosDataArea& bda_;
  std::span<std::uint8_t> video_memory_;
  VideoMode mode_ = VideoMode::text_80x25;
  TextFont font_ = TextFont::rom_8x16;
  unsigned font_loads_ = 0;
};

// The DAC palette this BIOS loads at a mode set: the 16 text colours, 16
// greys, a 6 x 6 x 6 colour cube, then black.
[[nodiscard]] std::span<const std::uint8_t, VgaDac::bytes> default_dac_palette();

}  // namespace pc
