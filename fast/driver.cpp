#include "fast/driver.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "colour/colour_index.h"
#include "demo/driver.h"
#include "demo/heat_field.h"
#include "effects/buffers.h"
#include "fast/pipeline.h"
#include "fast/set_up.h"
#include "fast/snapshot.h"
#include "pc/pc.h"
#include "toolkit/keyboard.h"
#include "toolkit/random.h"
#include "toolkit/timer.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace fast {

namespace {

constexpr int graphics_mode = 1;

// The program-wide buffers, in storage of the fast path's own.
struct Buffers {
  alignas(64) std::array<std::uint8_t, effects::shade_table_bytes> shade{};
  alignas(64) std::array<std::uint8_t, demo::heat_field_allocation> heat{};
  alignas(64) std::array<std::uint8_t, colour::bucket_list_capacity> list{};
  alignas(64) std::array<Rgb6, palette_entries> palette{};
  alignas(64) std::array<std::uint16_t, colour::bucket_count> ends{};
};

Buffers buffers;

void attach_buffers() {
  effects::ShadeTable = buffers.shade.data();
  demo::HeatField = buffers.heat.data();
  colour::BucketList = buffers.list.data();
  effects::Palette = buffers.palette.data();
  colour::BucketEnds = buffers.ends.data();
}

Tables tables;

void detach_buffers() {
  colour::BucketEnds = nullptr;
  effects::Palette = nullptr;
  colour::BucketList = nullptr;
  demo::HeatField = nullptr;
  effects::ShadeTable = nullptr;
}

}  // namespace

int main() {
  return main_with_helpers(0);
}

int main_with_helpers(unsigned helpers) {
  toolkit::seed_random(toolkit::bios_ticks());
  toolkit::set_video_mode(graphics_mode);
  attach_buffers();
  demo::init_heat_field();
  derive_tables(load_set_up(), tables);
  // An unsigned 32-bit value divided exactly, rounded to single precision.
  float frame_clock = static_cast<float>(static_cast<double>(toolkit::rand32()) / 65536.0);

  const KeptClock kept_clock(frame_clock, 0);
  run_frames(frame_clock, tables, chosen_kernels(), helpers);
  detach_buffers();
  return demo::exit_escape;
}

int resume_with_helpers(const ResumedFrame& from, unsigned helpers) {
  // No mode is set when a run goes on, so the draw page is pointed here: at
  // the screen of the machine now bound, not of the one the point was kept on.
  toolkit::draw_page = pc::video_memory().first<toolkit::page_bytes>();
  attach_buffers();
  const SetUpTables& set_up = *known_set_up();  // as keep_frame made sure
  copy_set_up(set_up);
  derive_tables(set_up, tables);
  std::memcpy(demo::HeatField, from.heat.data(), from.heat.size());
  toolkit::seed_random(from.generator);
  const KeptClock kept_clock(from.clock, from.frame);
  if (toolkit::poll_scancode() != 0) {
    run_frames(from.clock, tables, chosen_kernels(), helpers);
  }
  detach_buffers();
  return demo::exit_escape;
}

}  // namespace fast
