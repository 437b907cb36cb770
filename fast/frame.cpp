/*
 * Draws one frame onto the shared draw page: random states first, then the gradient panel, the
 * heat field, the composited panel and the blur window. Later stages read what earlier ones left,
 * so the order is fixed. A caller that has done the earlier stages itself can enter at a later
 * one.
 */
#include "fast/frame.h"

#include <array>

#include "demo/heat_field.h"
#include "effects/blur_window.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

namespace fast {

void draw_frame(const demo::FrameParams& p, const Tables& t, const Kernels& k) {
  // Static, hence shared by all calls: one thread at a time may be in here.
  alignas(64) static std::array<std::uint32_t, gradient_draws + state_slack> gradient_states;
  alignas(64) static std::array<std::uint32_t, heat_draws + state_slack> heat_states;
  std::uint8_t* page = toolkit::draw_page.data();

  // The draws come in the literal order: the gradient's, then the heat
  // field's; which states they accept does not depend on the picture.
  std::uint32_t state = toolkit::random_state();
  state = k.draw_states(state, gradient_top, gradient_states.data(), gradient_draws);
  state = k.draw_states(state, heat_top, heat_states.data(), heat_draws);
  toolkit::seed_random(state);

  k.dither_panel(p, gradient_states.data(), t, page + panel_y * page_width, page_width);
  finish_frame(p, heat_states.data(), t, k);
}

void finish_frame(const demo::FrameParams& p, const std::uint32_t* heat_states, const Tables& t,
                  const Kernels& k) {
  std::uint8_t* page = toolkit::draw_page.data();
  // The source row goes before the rise, whose row 64 reads the row 65 set here.
  update_source_row(demo::HeatField, heat_states);
  k.rise_heat(demo::HeatField);
  k.composite_panel(demo::HeatField, t.set_up->shade_table.data(), p.band_low, p.band_high,
                    page + panel_y * page_width, page_width);
  blur_frame(p, t, k);
}

void blur_frame(const demo::FrameParams& p, const Tables& t, const Kernels& k) {
  std::uint8_t* page = toolkit::draw_page.data();
  // At the limits, 255 and 135, the ring's far corner is x 319, y 199, still on the page.
  if (blur_in_range(p.blur_x, p.blur_y)) {
    k.blur_square(t, p.blur_x, p.blur_y, page);
  } else {
    effects::blur_window(p.blur_x, p.blur_y, static_cast<std::uint16_t>(p.blur_x + 64),
                         static_cast<std::uint16_t>(p.blur_y + 64), 256, 0);
  }
}

}  // namespace fast
