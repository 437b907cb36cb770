// Which blur windows depend on the frames before. The square, ring
// included, is read from the screen as the frame's panels and set-up left
// it, but for the window (x 256..319, y 0..63), where the last frame's blur
// still is. For every origin the driver can give: where
// blur_reads_nothing_earlier holds, each kernel set's blur on a screen
// whose window holds something else entirely gives the literal blur's
// output on the real screen; where it does not, what the window holds
// changes the literal blur's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "colour/colour_index.h"
#include "effects/blur_window.h"
#include "effects/buffers.h"
#include "fast/kernels.h"
#include "fast/tables.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/vga.h"

namespace {

using toolkit::palette_entries;
using toolkit::Rgb6;

constexpr int width = toolkit::screen_width;
constexpr int window_x = 256;
constexpr int window_size = 64;

using Screen = std::vector<std::uint8_t>;

class BlurReach : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  toolkit::Page saved_page_ = toolkit::draw_page;

  void SetUp() override {
    toolkit::set_video_mode(1);
    saved_page_ = toolkit::draw_page;
    effects::ShadeTable = shade_.data();
    colour::BucketList = list_.data();
    effects::Palette = palette_.data();
    colour::BucketEnds = ends_.data();
    fast::literal_set_up();
    fast::capture_set_up_tables(*set_up_);
    fast::derive_tables(*set_up_, *tables_);
  }
  void TearDown() override {
    toolkit::draw_page = saved_page_;
    effects::ShadeTable = nullptr;
    colour::BucketList = nullptr;
    effects::Palette = nullptr;
    colour::BucketEnds = nullptr;
  }

  // The colour whose levels add up to the most.
  [[nodiscard]] std::uint8_t brightest() const {
    const auto sum = [](const Rgb6& c) { return c.red + c.green + c.blue; };
    const auto at = std::max_element(palette_.begin(), palette_.end(),
                                     [&](const Rgb6& a, const Rgb6& b) { return sum(a) < sum(b); });
    return static_cast<std::uint8_t>(at - palette_.begin());
  }

  // The window as the literal blur at (x, y) leaves it on `screen`.
  static Screen literal_blur(Screen screen, std::uint16_t x, std::uint16_t y) {
    toolkit::draw_page = toolkit::Page(screen.data(), toolkit::page_bytes);
    effects::blur_window(x, y, static_cast<std::uint16_t>(x + 64),
                         static_cast<std::uint16_t>(y + 64), 256, 0);
    return window_of(screen);
  }

  static Screen window_of(const Screen& screen) {
    Screen w(static_cast<std::size_t>(window_size * window_size));
    for (int r = 0; r < window_size; ++r) {
      std::memcpy(w.data() + r * window_size, screen.data() + r * width + window_x, window_size);
    }
    return w;
  }

  std::vector<std::uint8_t> shade_ = std::vector<std::uint8_t>(effects::shade_table_bytes);
  std::vector<std::uint8_t> list_ = std::vector<std::uint8_t>(colour::bucket_list_capacity);
  std::vector<Rgb6> palette_ = std::vector<Rgb6>(palette_entries);
  std::vector<std::uint16_t> ends_ = std::vector<std::uint16_t>(colour::bucket_count);
  std::unique_ptr<fast::SetUpTables> set_up_ = std::make_unique<fast::SetUpTables>();
  std::unique_ptr<fast::Tables> tables_ = std::make_unique<fast::Tables>();
};

// A screen of every colour in no order (which, by `seed`), its window filled
// with `fill`.
Screen screen_with_window(std::uint32_t seed, std::uint8_t fill) {
  Screen s(toolkit::page_bytes);
  std::uint32_t state = seed;
  for (std::uint8_t& pixel : s) {
    state = state * 1103515245U + 12345U;
    pixel = static_cast<std::uint8_t>(state >> 24);
  }
  for (int r = 0; r < window_size; ++r) {
    std::memset(s.data() + r * width + window_x, fill, window_size);
  }
  return s;
}

TEST_F(BlurReach, EveryOriginOfTheDriverReadsTheWindowExactlyWhereTheRuleSays) {
  // Black (colour 0) in the real screen's window, the brightest colour in
  // the other's. Where the square reaches only a corner pixel of the window,
  // the sums differ by a few levels alone, which the match may not show on
  // one screen: a few screens are tried, each differently filled.
  constexpr std::size_t tries = 16;
  std::vector<Screen> reals;
  std::vector<Screen> others;
  for (std::uint32_t seed = 1; seed <= tries; ++seed) {
    reals.push_back(screen_with_window(seed, 0));
    others.push_back(screen_with_window(seed, brightest()));
  }
  const Screen& real = reals[0];
  const Screen& other = others[0];
  std::vector<const fast::Kernels*> kernel_sets{&fast::plain_kernels()};
  if (fast::avx2_kernels() != nullptr) {
    kernel_sets.push_back(fast::avx2_kernels());
  }
  int independent = 0;
  for (std::uint16_t y = 1; y <= 135; ++y) {
    for (std::uint16_t x = 1; x <= 255; ++x) {
      SCOPED_TRACE(testing::Message() << "blur at " << x << ", " << y);
      const Screen expected = literal_blur(real, x, y);
      if (!fast::blur_reads_nothing_earlier(x, y)) {
        std::size_t tried = 0;
        while (tried < tries && literal_blur(others[tried], x, y) ==
                                    (tried == 0 ? expected : literal_blur(reals[tried], x, y))) {
          ++tried;
        }
        ASSERT_LT(tried, tries) << "the window changes nothing";
        continue;
      }
      ++independent;
      for (const fast::Kernels* k : kernel_sets) {
        Screen s = other;
        k->blur_square(*tables_, x, y, s.data());
        ASSERT_EQ(window_of(s), expected) << k->name;
      }
    }
  }
  // All but the 64 x 64 origins x 192..255, y 1..64.
  EXPECT_EQ(independent, 255 * 135 - 64 * 64);
}

}  // namespace
