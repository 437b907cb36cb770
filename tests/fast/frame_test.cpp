// The fast path against the literal procedures, frame by frame: the screen,
// the heat field and the generator's state after every frame, for every
// kernel set this processor runs, over a table of tick counts and a run
// through the frames where the blur square reads its own output.
#include "fast/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "colour/colour_index.h"
#include "demo/driver.h"
#include "demo/heat_field.h"
#include "effects/blur_window.h"
#include "effects/buffers.h"
#include "fast/tables.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/random.h"
#include "toolkit/vga.h"

using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int frames_per_case = 600;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int frames_per_case = 600;
#else
constexpr int frames_per_case = 3000;
#endif
#else
constexpr int frames_per_case = 3000;
#endif

// The program-wide buffers and the set-up tables, built once by the literal
// set-up.
struct Program {
  std::vector<std::uint8_t> shade = std::vector<std::uint8_t>(effects::shade_table_bytes);
  std::vector<std::uint8_t> list = std::vector<std::uint8_t>(colour::bucket_list_capacity);
  std::vector<Rgb6> palette = std::vector<Rgb6>(palette_entries);
  std::vector<std::uint16_t> ends = std::vector<std::uint16_t>(colour::bucket_count);
  std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(toolkit::page_bytes);
  fast::SetUpTables set_up{};
  fast::Tables tables{};

  // Its own machine, which outlives the tests: the draw page stays on it.
  pc::Machine machine;

  Program() {
    const pc::MachineBinding binding(machine);
    toolkit::set_video_mode(1);
    attach();
    fast::literal_set_up();
    fast::capture_set_up_tables(set_up);
    fast::derive_tables(set_up, tables);
    std::memcpy(screen.data(), toolkit::draw_page.data(), screen.size());
  }
  // Other tests' runs of the drivers release or detach the buffers.
  void attach() {
    effects::ShadeTable = shade.data();
    colour::BucketList = list.data();
    effects::Palette = palette.data();
    colour::BucketEnds = ends.data();
  }
  static Program& built() {
    static Program program;
    program.attach();
    return program;
  }
};

// What a frame carries over to the next.
struct World {
  std::vector<std::uint8_t> page;
  std::vector<std::uint8_t> heat = std::vector<std::uint8_t>(demo::heat_field_allocation);
  std::uint32_t state = 0;
  const fast::Kernels* kernels = nullptr;  // none: the literal procedures

  void enter() {
    toolkit::draw_page = toolkit::Page(page.data(), toolkit::page_bytes);
    demo::HeatField = heat.data();
    toolkit::seed_random(state);
  }
  void leave() { state = toolkit::random_state(); }

  void draw(const demo::FrameParams& p, const fast::Tables& t) {
    enter();
    if (kernels == nullptr) {
      demo::draw_frame(p);
    } else {
      fast::draw_frame(p, t, *kernels);
    }
    leave();
  }
};

class FastFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = &Program::built();
    saved_page_ = toolkit::draw_page;
  }
  void TearDown() override {
    toolkit::draw_page = saved_page_;
    demo::HeatField = nullptr;
  }

  // The literal world after the driver's set-up with tick count `ticks`:
  // the heat field started, then the frame clock drawn.
  float start(std::uint32_t ticks) {
    worlds_.assign(1, World{program_->screen});
    toolkit::seed_random(ticks);
    demo::HeatField = worlds_[0].heat.data();
    demo::init_heat_field();
    const float clock = static_cast<float>(static_cast<double>(toolkit::rand32()) / 65536.0);
    worlds_[0].state = toolkit::random_state();
    World fast_world = worlds_[0];
    fast_world.kernels = &fast::plain_kernels();
    worlds_.push_back(fast_world);
    fast_world.kernels = &fast::serial_kernels();
    worlds_.push_back(fast_world);
    if (fast::avx2_kernels() != nullptr) {
      fast_world.kernels = fast::avx2_kernels();
      worlds_.push_back(fast_world);
    }
    return clock;
  }

  // Runs `frames` frames in every world; returns the number of frames whose
  // blur square read its own output.
  int run(float clock, int frames) {
    int own_output_frames = 0;
    for (int f = 0; f < frames; ++f, clock += 1.0F) {
      const demo::FrameParams p = demo::compute_frame_params(clock);
      own_output_frames += fast::blur_reads_own_output(p.blur_x, p.blur_y) ? 1 : 0;
      for (World& w : worlds_) {
        w.draw(p, program_->tables);
      }
      const World& literal = worlds_[0];
      for (std::size_t i = 1; i < worlds_.size(); ++i) {
        const World& w = worlds_[i];
        SCOPED_TRACE(testing::Message()
                     << w.kernels->name << ", frame " << f << ", clock " << clock);
        EXPECT_EQ(w.state, literal.state);
        EXPECT_TRUE(w.page == literal.page);
        EXPECT_TRUE(w.heat == literal.heat);
        if (testing::Test::HasFailure()) {
          return own_output_frames;
        }
      }
    }
    return own_output_frames;
  }

  Program* program_ = nullptr;
  toolkit::Page saved_page_ = toolkit::draw_page;
  std::vector<World> worlds_;
};

class FastFramesByTicks : public FastFrames, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(FastFramesByTicks, EveryFrameAsTheLiteralProcedures) {
  const float clock = start(GetParam());
  run(clock, frames_per_case);
}

INSTANTIATE_TEST_SUITE_P(Ticks, FastFramesByTicks,
                         ::testing::Values(0U, 1U, 12345U, 0x7FFFFFFFU, 0x80000000U, 0xBFFFFFFFU,
                                           0xC0000000U, 0xFFFFFFFFU));

// blur_y 1 and blur_x 192..254: the square's ring reaches into the window
// this call is writing. Found from the frame clock, then run through.
TEST_F(FastFrames, FramesWhereTheBlurReadsItsOwnOutput) {
  float first = -1.0F;
  for (float t = 0.0F; t < 65536.0F; t += 1.0F) {
    const demo::FrameParams p = demo::compute_frame_params(t);
    if (fast::blur_reads_own_output(p.blur_x, p.blur_y)) {
      first = t;
      break;
    }
  }
  ASSERT_GE(first, 0.0F);
  start(0xC0000000U);
  const int overlapping = run(first - 10.0F, 60);
  EXPECT_GT(overlapping, 5);
}

// The square just beside the overlap, and at its far right edge.
TEST_F(FastFrames, BlurBesideItsOwnOutput) {
  run(start(1), 5);
  const World& literal = worlds_[0];
  const std::uint16_t origins[][2] = {{191, 1}, {192, 1}, {254, 1}, {255, 1},  {255, 2},
                                      {200, 2}, {1, 1},   {1, 135}, {255, 135}};
  for (const auto& o : origins) {
    SCOPED_TRACE(testing::Message() << "blur at " << o[0] << ", " << o[1]);
    for (World& w : worlds_) {
      w.enter();
      if (w.kernels == nullptr) {
        effects::blur_window(o[0], o[1], static_cast<std::uint16_t>(o[0] + 64),
                             static_cast<std::uint16_t>(o[1] + 64), 256, 0);
      } else {
        w.kernels->blur_square(program_->tables, o[0], o[1], w.page.data());
      }
      w.leave();
      EXPECT_TRUE(w.page == literal.page);
    }
  }
}

}  // namespace
