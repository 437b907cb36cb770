// Where the inspector's panel and the picture go in the window, and the
// panel's pixels, without a display.
#ifdef MODE13_HAVE_WINDOW
#include "host/desktop/window/window_panel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WindowPanel, PanelAtHalfTheScaleAndThePictureWholeBesideIt) {
  const struct {
    host::Size window;
    int panel_scale;
    int panel_left;
    int picture_scale;
    int picture_left;
  } cases[] = {
      {{640 + 392, 400}, 1, 640, 2, 0},         // scale 2, widened by F6
      {{1280 + 784, 800}, 2, 1280, 4, 0},       // scale 4
      {{1280 + 784 + 10, 800}, 2, 1290, 4, 5},  // a little wider: the picture centred
      {{700, 400}, 1, 308, 1, 0},  // too narrow for both: the picture scaled down to 308 wide
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.width) + " x " + std::to_string(c.window.height));
    const host::PanelLayout panel = host::panel_layout(c.window, host::picture_size);
    EXPECT_EQ(panel.scale, c.panel_scale);
    EXPECT_EQ(panel.left, c.panel_left);
    EXPECT_EQ(panel.width, 392 * c.panel_scale);
    const host::PictureLayout picture = host::picture_beside_panel(c.window, host::picture_size);
    EXPECT_EQ(picture.scale, c.picture_scale);
    EXPECT_EQ(picture.left, c.picture_left);
  }
}

TEST(WindowPanel, ViewPixelsScaledAtTheRightAndBlackAroundThem) {
  // A 2 x 1 view: red, then blue; at scale 2 from column 4 of an 8 x 3 target.
  const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 0, 255};
  std::vector<std::uint32_t> pixels(8 * 3, 0x123456);
  const host::PixelTarget target{.pixels = pixels, .width = 8, .height = 3, .pitch = 8};
  const host::PanelLayout layout{.scale = 2, .left = 4, .width = 4};
  host::draw_panel({.rgb = rgb, .width = 2, .height = 1}, layout, {}, target);
  const std::vector<std::uint32_t> want = {
      0x123456, 0x123456, 0x123456, 0x123456, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF,  //
      0x123456, 0x123456, 0x123456, 0x123456, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF,  //
      0x123456, 0x123456, 0x123456, 0x123456, 0,        0,        0,        0};
  EXPECT_EQ(pixels, want);
  int x = 0;
  int y = 0;
  EXPECT_TRUE(host::panel_point(7, 1, layout, {.rgb = rgb, .width = 2, .height = 1}, x, y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(host::panel_point(3, 0, layout, {.rgb = rgb, .width = 2, .height = 1}, x, y));
  EXPECT_FALSE(host::panel_point(5, 2, layout, {.rgb = rgb, .width = 2, .height = 1}, x, y));
}

}  // namespace

#endif  // MODE13_HAVE_WINDOW
