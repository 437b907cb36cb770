// A program in text mode through a core: the frontend gets the 640 x 400
// picture a VGA shows of the cells (a new geometry, still 4:3), the same as
// the desktop program's screenshot of the same run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/libretro/png_pixels.h"
#include "tests/libretro/retro_frontend.h"
#include "tests/support/subprocess.h"

namespace {

using libretro_test::Frontend;

TEST(TextCore, ShowsTextModeAsTheScreenshotsDo) {
  const test_support::ScratchFolder folder;
  const test_support::Finished run = test_support::run_program(
      {TEXT_PROBE_BINARY, "--headless", "--frames", "3", "--screenshot", "text.png"},
      folder.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const libretro_test::Rgb expected = libretro_test::read_png(folder.path() / "text.png");
  ASSERT_EQ(expected.width, 640U);
  ASSERT_EQ(expected.height, 400U);

  Frontend f(TEXT_PROBE_CORE, {});
  ASSERT_TRUE(f.ok()) << f.error();
  EXPECT_EQ(f.av_info().geometry.max_width, 640U);
  EXPECT_EQ(f.av_info().geometry.max_height, 400U);
  f.run(3);
  ASSERT_EQ(f.frame_width(), 640U);
  ASSERT_EQ(f.frame_height(), 400U);
  EXPECT_EQ(f.geometry().base_width, 640U);
  EXPECT_EQ(f.geometry().base_height, 400U);
  EXPECT_FLOAT_EQ(f.geometry().aspect_ratio, 4.0F / 3.0F);
  std::size_t unlike = 0;
  std::size_t lit = 0;
  for (unsigned y = 0; y < 400; ++y) {
    for (unsigned x = 0; x < 640; ++x) {
      const std::uint32_t pixel = f.frame()[std::size_t{y} * 640 + x];
      unlike += pixel == expected.at(x, y) ? 0U : 1U;
      lit += pixel != 0 ? 1U : 0U;
    }
  }
  EXPECT_EQ(unlike, 0U);
  EXPECT_GT(lit, 0U);  // the text is there to be compared
}

}  // namespace
