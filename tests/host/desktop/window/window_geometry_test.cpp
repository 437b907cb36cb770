#ifdef MODE13_HAVE_WINDOW

#include "host/desktop/window/window_geometry.h"

#include <gtest/gtest.h>

namespace {

using host::Size;

TEST(WindowGeometry, LogicalSizeIsThePictureOrItsCrtShape) {
  EXPECT_EQ(host::logical_size(false).width, 320);
  EXPECT_EQ(host::logical_size(false).height, 200);
  EXPECT_EQ(host::logical_size(true).width, 320);
  EXPECT_EQ(host::logical_size(true).height, 240);
}

struct ScaleCase {
  Size usable;
  bool aspect;
  int scale;
};

// Room for a title bar is kept: 1080 usable lines hold five 200-line
// pictures (1000) but not five 240-line ones with a title bar on top.
TEST(WindowGeometry, DefaultScaleIsTheLargestThatFitsAndAtLeastTwo) {
  const ScaleCase cases[] = {
      {{1280, 1024}, false, 4}, {{1920, 1080}, false, 5}, {{1920, 1080}, true, 4},
      {{1920, 1048}, false, 5}, {{1920, 1047}, false, 4}, {{3840, 2160}, false, 10},
      {{3840, 2160}, true, 8},  {{1280, 2000}, false, 4}, {{800, 600}, false, 2},
      {{320, 200}, false, 2},   {{0, 0}, false, 2},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.usable.width) + "x" + std::to_string(c.usable.height) +
                 (c.aspect ? " 4:3" : ""));
    EXPECT_EQ(host::default_scale(c.usable, host::logical_size(c.aspect)), c.scale);
  }
}

struct PointCase {
  int x;
  int y;
  bool aspect;
  std::int16_t driver_x;
  std::int16_t driver_y;
};

// Two driver units a column, one a row; points off the picture (the
// letterbox bars) land on its edge.
TEST(WindowGeometry, DriverPointIsInTheDriversCoordinates) {
  const PointCase cases[] = {
      {0, 0, false, 0, 0},         {1, 1, false, 2, 1},        {160, 100, false, 320, 100},
      {319, 199, false, 638, 199}, {-7, -1, false, 0, 0},      {320, 200, false, 638, 199},
      {5000, 50, false, 638, 50},  {160, 120, true, 320, 100}, {319, 239, true, 638, 199},
      {0, 6, true, 0, 5},          {0, 239, true, 0, 199},     {100, 300, true, 200, 199},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.aspect ? " 4:3" : ""));
    const host::DriverPoint point = host::driver_point(c.x, c.y, host::logical_size(c.aspect));
    EXPECT_EQ(point.x, c.driver_x);
    EXPECT_EQ(point.y, c.driver_y);
  }
}

}  // namespace

#endif  // MODE13_HAVE_WINDOW
