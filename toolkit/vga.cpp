/*
 * Programs the VGA through BIOS video interrupts and direct port access, and keeps one shared
 * pointer to the page being drawn on. Both mode setters go through switch_mode, which also
 * repoints draw_page, so pixel calls and copy_to_screen follow the latest mode switch. Palette
 * calls send a start index and then a stream of component bytes, relying on the DAC to advance by
 * itself.
 */
#include "toolkit/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/interrupt_functions.h"
#include "pc/pc.h"
#include "pc/ports.h"

namespace toolkit {

namespace {

// Mode control's index with the display left on.
constexpr std::uint8_t mode_control_on = pc::attribute_mode_control | pc::palette_address_source;
constexpr int flag_graphics = 0x01;
constexpr int flag_8x8_font = 0x10;

Page screen() {
  return pc::video_memory().first<page_bytes>();
}

std::uint8_t low_byte(int value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

bool on_page(int x, int y) {
  return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}

// y * 320 as y * 256 + y * 64.
std::size_t offset_of(int x, int y) {
  return (static_cast<std::size_t>(y) << 8) + (static_cast<std::size_t>(y) << 6) +
         static_cast<std::size_t>(x);
}

// Bit 0 picks the mode by arithmetic: flags 0 gives 3 + 0 = 0x03, flags 1 gives 3 + 16 = 0x13.
// Bits 1 to 3 also enter the sum, so flags 2 would ask for mode 0x23.
void switch_mode(int flags, Page page) {
  pc::Registers regs;
  // The high byte of the flags goes to the BIOS as its function number.
  regs.ax = static_cast<std::uint16_t>((flags & 0xFF00) | ((3 + 16 * (flags & 0x0F)) & 0xFF));
  pc::interrupt(pc::Vector::video_bios, regs);
  draw_page = page;
  if ((flags & flag_graphics) != 0) {
    return;
  }
  if ((flags & flag_8x8_font) != 0) {
    pc::interrupt(pc::Vector::video_bios,
                  {.ax = pc::function_ax(pc::VideoFunction::character_generator, pc::load_8x8_font),
                   .bx = 0x0000});
  }
  pc::in8(pc::input_status);  // the attribute flip-flop to its index state
  // Palette register i selects DAC entry i; register 0 keeps the BIOS's value.
  for (std::uint8_t i = 15; i >= 1; --i) {
    // The port takes index and value in turn, so the first write selects register i and the second
    // stores i in it. An index without the address source bit blanks the display until
    // mode_control_on is written after the loop.
    pc::out8(pc::attribute_index_value, i);
    pc::out8(pc::attribute_index_value, i);
  }
  pc::out8(pc::attribute_index_value, mode_control_on);
  // Reading the value leaves the flip-flop alone, so the next write still lands as mode control's
  // value.
  const std::uint8_t mode_control = pc::in8(pc::attribute_value_read);
  pc::out8(pc::attribute_index_value,
           static_cast<std::uint8_t>(mode_control & ~pc::mode_control_blink));
}

// A negative count becomes 0 before the cast, which would otherwise make it huge. The byte view
// relies on Rgb6 being packed as red, green, blue.
std::span<const std::uint8_t> entry_bytes(std::span<const Rgb6> colours, int count) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), colours.size());
  return {reinterpret_cast<const std::uint8_t*>(colours.data()), n * sizeof(Rgb6)};
}

}  // namespace

Page draw_page = screen();

void set_video_mode(int flags) {
  switch_mode(flags, screen());
}

void set_video_mode_page(int flags, Page page) {
  switch_mode(flags, page);
}

void copy_to_screen() {
  const Page target = screen();
  if (draw_page.data() != target.data()) {
    std::memcpy(target.data(), draw_page.data(), page_bytes);
  }
}

void set_palette_entry(int index, int red, int green, int blue) {
  pc::out8(pc::dac_write_index, low_byte(index));
  pc::out8(pc::dac_data, low_byte(red));
  pc::out8(pc::dac_data, low_byte(green));
  pc::out8(pc::dac_data, low_byte(blue));
}

void set_palette(int first, int count, std::span<const Rgb6> colours) {
  pc::out8(pc::dac_write_index, low_byte(first));
  pc::out_block(pc::dac_data, entry_bytes(colours, count));
}

void set_palette_faded(int first, int count, std::span<const Rgb6> colours, int red, int green,
                       int blue, std::uint16_t level) {
  pc::out8(pc::dac_write_index, low_byte(first));
  const std::span<const std::uint8_t> bytes = entry_bytes(colours, count);
  if (level >= 256) {
    pc::out_block(pc::dac_data, bytes);
    return;
  }
  const unsigned keep = level;
  // The two weights sum to 256, so the shift by 8 restores the range. With level 64, a component
  // of 40 and a target of 10: (40 * 64 + 10 * 192) >> 8 = 17.
  const unsigned towards = 256U - level;
  const unsigned targets[3] = {low_byte(red) * towards, low_byte(green) * towards,
                               low_byte(blue) * towards};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    pc::out8(pc::dac_data, static_cast<std::uint8_t>((bytes[i] * keep + targets[i % 3]) >> 8));
  }
}

void get_palette(int first, int count, std::span<Rgb6> colours) {
  pc::out8(pc::dac_read_index, low_byte(first));
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), colours.size());
  pc::in_block(pc::dac_data, {reinterpret_cast<std::uint8_t*>(colours.data()), n * sizeof(Rgb6)});
}

void put_pixel(int x, int y, int colour) {
  if (on_page(x, y)) {
    draw_page[offset_of(x, y)] = low_byte(colour);
  }
}

int get_pixel(int x, int y) {
  return on_page(x, y) ? draw_page[offset_of(x, y)] : 0;
}

void wait_retrace() {
  // Waits out a retrace already under way; otherwise two quick calls could both return within the
  // same one.
  while ((pc::in8(pc::input_status) & pc::status_vertical_retrace) != 0) {
  }
  while ((pc::in8(pc::input_status) & pc::status_vertical_retrace) == 0) {
  }
}

}  // namespace toolkit
