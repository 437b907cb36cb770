/*
 * Runs the demonstration from set-up to exit. After allocating and filling the shared buffers it
 * repeats one cycle: compute the parameters from the frame clock, draw, advance the clock, poll
 * the keyboard. The buffers come from one replaceable allocate and release pair, and both ways out
 * of main release all five.
 */
#include "demo/driver.h"

#include <cstdint>
#include <cstdlib>

#include "colour/colour_index.h"
#include "demo/base_palette.h"
#include "demo/frame_params.h"
#include "demo/heat_field.h"
#include "effects/blur_window.h"
#include "effects/buffers.h"
#include "effects/dither_gradient.h"
#include "effects/shade_table.h"
#include "toolkit/keyboard.h"
#include "toolkit/random.h"
#include "toolkit/timer.h"
#include "toolkit/vga.h"

using toolkit::palette_bytes;
using toolkit::Rgb6;

namespace demo {

namespace {

void* (*allocate)(std::size_t) = std::malloc;
void (*release_buffer)(void*) = std::free;

constexpr int graphics_mode = 1;
constexpr std::uint16_t blur_size = 64;
constexpr std::uint16_t blur_dest_x = 256;

// Each allocation is tested right after it is made.
bool allocate_buffers() {
  effects::ShadeTable = static_cast<std::uint8_t*>(allocate(effects::shade_table_bytes));
  if (effects::ShadeTable == nullptr) {
    return false;
  }
  HeatField = static_cast<std::uint8_t*>(allocate(heat_field_allocation));
  if (HeatField == nullptr) {
    return false;
  }
  colour::BucketList = static_cast<std::uint8_t*>(allocate(colour::bucket_list_bytes));
  if (colour::BucketList == nullptr) {
    return false;
  }
  effects::Palette = static_cast<Rgb6*>(allocate(palette_bytes));
  if (effects::Palette == nullptr) {
    return false;
  }
  colour::BucketEnds = static_cast<std::uint16_t*>(allocate(colour::bucket_ends_bytes));
  return colour::BucketEnds != nullptr;
}

template <typename T>
void release(T*& buffer) {
  release_buffer(buffer);
  buffer = nullptr;
}

// Also runs after a failed allocation, when some pointers are still null, so a plugged-in release
// must accept null as std::free does.
void release_buffers() {
  release(colour::BucketEnds);
  release(effects::Palette);
  release(colour::BucketList);
  release(HeatField);
  release(effects::ShadeTable);
}

}  // namespace

void draw_frame(const FrameParams& p) {
  effects::dither_gradient(0, 64, 128, 128, &p.top_left, &p.top_right, &p.bottom_left,
                           &p.bottom_right);
  update_heat_field();
  composite_panel(p.band_low, p.band_high);
  // With blur_x at most 255 and blur_y at most 135, the far corner reaches at most (319, 199),
  // within the 320 x 200 screen of mode 0x13.
  effects::blur_window(p.blur_x, p.blur_y, static_cast<std::uint16_t>(p.blur_x + blur_size),
                       static_cast<std::uint16_t>(p.blur_y + blur_size), blur_dest_x, 0);
}

// Change the pair only while no buffers are held, since a buffer must go back through the release
// that matches its allocation.
void set_allocator(const Allocator& allocator) {
  allocate = allocator.allocate != nullptr ? allocator.allocate : std::malloc;
  release_buffer = allocator.release != nullptr ? allocator.release : std::free;
}

int main() {
  toolkit::seed_random(toolkit::bios_ticks());
  toolkit::set_video_mode(graphics_mode);
  if (!allocate_buffers()) {
    release_buffers();
    return exit_out_of_memory;
  }
  init_heat_field();
  // The palette must be filled and sorted first: the colour index and the shade rows are both
  // built from it.
  build_base_palette(effects::Palette);
  colour::build_colour_index(effects::Palette);
  for (const effects::ShadeBand& band : effects::shade_bands) {
    effects::build_shade_rows(effects::Palette, band.first_row, band.row_count, band.from, band.to);
  }
  // An unsigned 32-bit value divided exactly, rounded to single precision.
  float frame_clock = static_cast<float>(static_cast<double>(toolkit::rand32()) / 65536.0);

  for (;;) {
    draw_frame(compute_frame_params(frame_clock));
    frame_clock += 1.0F;
    // Polled after drawing, so at least one frame is drawn whatever the keyboard reports.
    if (toolkit::poll_scancode() == 0) {
      break;
    }
  }
  release_buffers();
  return exit_escape;
}

}  // namespace demo
