// text_probe: a program of the toolkit's that stays in text mode, for the
// core's tests, built as a core and as a desktop program from this one
// source. It writes a line in each of four colours through the video BIOS
// and looks at the keyboard once a frame until Escape.
#include <array>
#include <cstdint>
#include <string_view>

#include "host/run_program.h"
#include "pc/pc.h"
#include "toolkit/keyboard.h"

namespace {

void write_line(std::string_view text, std::uint8_t row, std::uint8_t attribute) {
  std::uint8_t column = 0;
  for (const char c : text) {
    // Set the cursor, then write the character and its attribute there.
    (void)pc::interrupt(pc::Vector::video_bios,
                        {.ax = 0x0200, .dx = static_cast<std::uint16_t>(row << 8 | column)});
    (void)pc::interrupt(pc::Vector::video_bios,
                        {.ax = static_cast<std::uint16_t>(0x0900 | static_cast<std::uint8_t>(c)),
                         .bx = attribute,
                         .cx = 1});
    ++column;
  }
}

int probe() {
  constexpr std::array<std::uint8_t, 4> attributes = {0x07, 0x1E, 0x4F, 0x2A};
  for (std::size_t row = 0; row < attributes.size(); ++row) {
    write_line("mode13 in text mode", static_cast<std::uint8_t>(row * 2), attributes[row]);
  }
  while (toolkit::poll_scancode() != 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return mode13::run_program(argc, argv, probe);
}
