// Line, circle and clipped rectangle, each against its worked examples in
// one table.
#include "toolkit/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/virtual/machine.h"
#include "tests/support/fresh_machine.h"
#include "toolkit/vga.h"

namespace {

using Point = std::pair<int, int>;
using Points = std::set<Point>;

// Non-zero, so that drawn() can tell it from the cleared page. Two tests pass it with higher bits
// set as well (0x1C7, 0x3C7) and still expect 0xC7 in the page: only the low byte counts.
constexpr std::uint8_t ink = 0xC7;

// Every test draws into a page of its own on the heap, exactly 64000 bytes,
// so that a write outside it is caught by the sanitizer build.
class Drawing : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  // Aims the primitives at page_. This runs once per test, not once per table row, so tests that
  // loop over cases call clear() themselves.
  void SetUp() override {
    toolkit::set_video_mode_page(1, toolkit::Page{page_.data(), toolkit::page_bytes});
  }
  // Points drawing back at the screen before the fixture's members go, so that the toolkit is not
  // left with the address of a freed page_.
  void TearDown() override { toolkit::set_video_mode(1); }

  void clear() { std::fill(page_.begin(), page_.end(), std::uint8_t{0}); }

  // The pixels that are not 0; each must hold `ink`.
  Points drawn() const {
    // Offsets run along the rows, 320 to a row: offset 323 is column 3, row 1. A pixel of the
    // wrong colour fails the check but still counts as drawn. The set loses the order of drawing
    // and repeated writes, so tests compare only which pixels are lit.
    Points points;
    for (std::size_t i = 0; i < page_.size(); ++i) {
      if (page_[i] != 0) {
        EXPECT_EQ(page_[i], ink) << "offset " << i;
        points.insert({static_cast<int>(i % 320), static_cast<int>(i / 320)});
      }
    }
    return points;
  }

  std::vector<std::uint8_t> page_ = std::vector<std::uint8_t>(toolkit::page_bytes);
};

// Empty `points` stands for the whole bottom row, which LineExamples fills in before drawing; it
// does not mean that nothing is drawn.
struct LineCase {
  Point start, end;
  std::vector<Point> points;  // in the order they are drawn
};

TEST_F(Drawing, LineExamples) {
  const LineCase cases[] = {
      {{0, 0},
       {10, 3},
       {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}}},
      {{0, 0},
       {3, 10},
       {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}, {3, 10}}},
      // The direction counts: this differs from the first line at x = 5.
      {{10, 3},
       {0, 0},
       {{10, 3}, {9, 3}, {8, 3}, {7, 2}, {6, 2}, {5, 1}, {4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {{7, 7}, {7, 7}, {{7, 7}}},
      {{5, 7}, {1, 7}, {{5, 7}, {4, 7}, {3, 7}, {2, 7}, {1, 7}}},
      {{0, 199}, {319, 199}, {}},  // filled in below: the whole bottom row
      {{100, 100}, {103, 97}, {{100, 100}, {101, 99}, {102, 98}, {103, 97}}},
  };
  // A copy, because the table is const and the bottom-row case gets its points here.
  for (LineCase c : cases) {
    if (c.points.empty()) {
      for (int x = 0; x < 320; ++x) {
        c.points.push_back({x, 199});
      }
    }
    clear();
    toolkit::draw_line(c.start.first, c.start.second, c.end.first, c.end.second, ink | 0x100);
    EXPECT_EQ(drawn(), Points(c.points.begin(), c.points.end()))
        << "(" << c.start.first << ", " << c.start.second << ") to (" << c.end.first << ", "
        << c.end.second << ")";
  }
}

TEST_F(Drawing, LinePointsOffThePageAreSkipped) {
  clear();
  // The points x = -5 to -1 are off the page. Written by offset alone they would land at the right
  // end of row 9, where drawn() would find them.
  toolkit::draw_line(-5, 10, 5, 10, ink);
  Points expected;
  for (int x = 0; x <= 5; ++x) {
    expected.insert({x, 10});
  }
  EXPECT_EQ(drawn(), expected);

  clear();
  toolkit::draw_line(315, 195, 325, 205, ink);  // runs off the bottom-right corner
  expected = {{315, 195}, {316, 196}, {317, 197}, {318, 198}, {319, 199}};
  EXPECT_EQ(drawn(), expected);
}

constexpr int int_min = std::numeric_limits<int>::min();
constexpr int int_max = std::numeric_limits<int>::max();

std::string line_name(Point start, Point end) {
  std::ostringstream name;
  name << '(' << start.first << ", " << start.second << ") to (" << end.first << ", " << end.second
       << ')';
  return name.str();
}

// Both ends are included: row(0, 0, 319) holds 320 points.
Points row(int y, int first_x, int last_x) {
  Points points;
  for (int x = first_x; x <= last_x; ++x) {
    points.insert({x, y});
  }
  return points;
}

// The expected pixels are written out because the longest of these lines have 2^32 points, too
// many for whole_walk_on_page() to step through. Such a length does not fit in an int either.
TEST_F(Drawing, LinesReachingTheEndsOfIntAreClipped) {
  Points diagonal;
  Points column;
  for (int i = 0; i < 200; ++i) {
    diagonal.insert({i, i});
    column.insert({5, i});
  }
  const struct {
    Point start, end;
    Points expected;
  } cases[] = {
      {{1, 0}, {int_min, 0}, {{1, 0}, {0, 0}}},
      {{int_max, 5}, {int_max, 5}, {}},
      {{int_min, 0}, {int_max, 0}, row(0, 0, 319)},  // 2^32 pixels, 320 of them on the page
      {{-1000000000, 7}, {1000000000, 7}, row(7, 0, 319)},
      {{int_max, 199}, {int_min, 199}, row(199, 0, 319)},
      {{5, int_min}, {5, int_max}, column},
      {{0, int_max}, {0, 199}, {{0, 199}}},
      // Counts of 2^32 on both axes: a step along both every time.
      {{int_min, int_min}, {int_max, int_max}, diagonal},
      // x + y = 0 all along: it meets the page at (0, 0) alone.
      {{int_min + 1, int_max}, {int_max, int_min + 1}, {{0, 0}}},
      // x + y = -1: it passes (0, -1) and (-1, 0), beside the page.
      {{int_max, int_min}, {int_min, int_max}, {}},
      {{int_min, int_min}, {int_min, int_max}, {}},
  };
  for (const auto& c : cases) {
    clear();
    toolkit::draw_line(c.start.first, c.start.second, c.end.first, c.end.second, ink);
    EXPECT_EQ(drawn(), c.expected) << line_name(c.start, c.end);
  }
}

// The whole walk, point by point in 64 bits, without clipping: what falls on
// the page is what a clipped line must draw.
Points whole_walk_on_page(Point start, Point end) {
  // One end is widened before the subtraction, since the difference of two ints can overflow an
  // int.
  const std::int64_t dx = std::int64_t{end.first} - start.first;
  const std::int64_t dy = std::int64_t{end.second} - start.second;
  // The counts include both end points, so a line of one point has counts of 1 and the loop runs
  // once.
  const std::int64_t count_x = std::abs(dx) + 1;
  const std::int64_t count_y = std::abs(dy) + 1;
  const bool x_major = count_x >= count_y;
  const std::int64_t major = x_major ? count_x : count_y;
  const std::int64_t minor = x_major ? count_y : count_x;
  // From (0, 0) to (10, 3) the counts are 11 and 4, so the error starts at 11 - 2 - 1 = 8 and is
  // 4, 0 and -4 at the first three points. The negative value moves y as well as x, giving (3, 1)
  // as the fourth point, and adding 11 brings the error back to 7.
  std::int64_t error = major - minor / 2 - 1;
  std::int64_t x = start.first;
  std::int64_t y = start.second;
  Points points;
  for (std::int64_t i = 0; i < major; ++i) {
    error -= minor;
    // Tested before the step, so the start point counts and the step made after the last point
    // does not.
    if (x >= 0 && x < 320 && y >= 0 && y < 200) {
      points.insert({static_cast<int>(x), static_cast<int>(y)});
    }
    // Not negative: only the longer axis moves. With equal counts the error is negative here at
    // each point, so both axes move and the choice of x as the major axis makes no difference.
    if (error >= 0) {
      (x_major ? x : y) += x_major ? (dx < 0 ? -1 : 1) : (dy < 0 ? -1 : 1);
    } else {
      x += dx < 0 ? -1 : 1;
      y += dy < 0 ? -1 : 1;
      error += major;
    }
  }
  return points;
}

// The longest walk here is 200001 points, short enough to follow in full. The first two lines are
// the same one in opposite directions, which need not give the same pixels.
TEST_F(Drawing, LongLinesDrawTheirWholeWalksPartOnThePage) {
  const std::pair<Point, Point> lines[] = {
      {{-5000, -1400}, {7000, 2345}},     {{7000, 2345}, {-5000, -1400}},
      {{300, -40000}, {10, 50000}},       {{-100000, 150}, {100000, 40}},
      {{-30000, 30099}, {30000, -29901}}, {{160, 100}, {-90001, 7}},
      {{-77777, -50}, {400, 150}},        {{319, -60000}, {318, 60000}},
  };
  for (const auto& [start, end] : lines) {
    clear();
    toolkit::draw_line(start.first, start.second, end.first, end.second, ink);
    const Points expected = whole_walk_on_page(start, end);
    // An empty expectation would also match a draw_line() that drew nothing, so the case must
    // really cross the page.
    EXPECT_FALSE(expected.empty()) << line_name(start, end) << " crosses the page";
    EXPECT_EQ(drawn(), expected) << line_name(start, end);
  }
}

// The outline from the first-octant points (a, b), by the eight symmetries.
Points outline(Point centre, const std::vector<Point>& octant) {
  // Reflections that coincide merge in the set: (0, b) and (a, a) give 4 pixels, other points 8.
  // Radius 3 has (0, 3), (1, 3) and (2, 2), so 4 + 8 + 4 = 16.
  Points points;
  const auto [cx, cy] = centre;
  for (const auto& [a, b] : octant) {
    for (const Point& p : {Point{cx + a, cy + b}, Point{cx + b, cy + a}, Point{cx - a, cy - b},
                           Point{cx - b, cy - a}, Point{cx - a, cy + b}, Point{cx - b, cy + a},
                           Point{cx + a, cy - b}, Point{cx + b, cy - a}}) {
      // Dropping points off the page here lets the same helper serve centres near or beyond its
      // edges.
      if (p.first >= 0 && p.first < 320 && p.second >= 0 && p.second < 200) {
        points.insert(p);
      }
    }
  }
  return points;
}

// `pixels` is stated apart from the octant, so it checks outline() as well as the drawing.
struct CircleCase {
  int radius;
  std::vector<Point> octant;  // empty: nothing drawn
  std::size_t pixels;
};

TEST_F(Drawing, CircleExamples) {
  const CircleCase cases[] = {
      {1, {{0, 1}}, 4},
      {2, {{0, 2}, {1, 2}}, 12},
      {3, {{0, 3}, {1, 3}, {2, 2}}, 16},
      {5, {{0, 5}, {1, 5}, {2, 4}, {3, 3}}, 24},
      {10, {{0, 10}, {1, 10}, {2, 10}, {3, 9}, {4, 9}, {5, 8}, {6, 7}}, 52},
      {0, {}, 0},
      {256, {}, 0},                 // whose low 8 bits are 0
      {258, {{0, 2}, {1, 2}}, 12},  // counts as 2
  };
  const Point centre{160, 100};
  for (const CircleCase& c : cases) {
    clear();
    toolkit::draw_circle(centre.first, centre.second, c.radius, ink);
    const Points points = drawn();
    EXPECT_EQ(points, outline(centre, c.octant)) << "radius " << c.radius;
    EXPECT_EQ(points.size(), c.pixels) << "radius " << c.radius;
  }
}

TEST_F(Drawing, LargeCirclesStayClosedAndRound) {
  // Up to radius 99, the largest that fits, the 8-bit terms never wrap: the
  // first octant steps one column at a time and at most one row, every point
  // lies within about a pixel of the radius (the method's own error reaches
  // 1.03), and the outline is symmetric.
  for (const int r : {20, 50, 77, 98, 99}) {
    clear();
    toolkit::draw_circle(160, 100, r, ink);
    const Points points = drawn();
    std::vector<Point> octant;
    for (const auto& [x, y] : points) {
      const double distance = std::hypot(x - 160, y - 100);
      EXPECT_LT(std::abs(distance - r), 1.05) << "radius " << r << ": " << x << ", " << y;
      // Keeps the offsets (a, b) with 0 <= a <= b, from straight below the centre round to the
      // diagonal; b grows downwards, as y does.
      if (x - 160 >= 0 && x - 160 <= y - 100) {
        octant.push_back({x - 160, y - 100});
      }
    }
    std::sort(octant.begin(), octant.end());
    ASSERT_FALSE(octant.empty());
    // The octant starts straight below the centre. For radius 99 that is (160, 199), on the page's
    // last row.
    EXPECT_EQ(octant.front(), (Point{0, r}));
    for (std::size_t i = 1; i < octant.size(); ++i) {
      EXPECT_EQ(octant[i].first, octant[i - 1].first + 1) << "radius " << r;
      EXPECT_LE(octant[i - 1].second - octant[i].second, 1) << "radius " << r;
      EXPECT_GE(octant[i - 1].second - octant[i].second, 0) << "radius " << r;
    }
    // The octant must end beside the diagonal to join its mirror image without a gap, as radius 10
    // does: (6, 7) meets (7, 6).
    EXPECT_LE(std::abs(octant.back().first - octant.back().second), 1) << "radius " << r;
    // Rebuilds the circle from this one octant, so a stray or missing pixel in the other seven
    // fails here.
    EXPECT_EQ(points, outline({160, 100}, octant)) << "radius " << r;
  }
}

// The octant is that of radius 10 in CircleExamples. A centre at (-10, 100) still reaches column
// 0, while one at (-11, 100) reaches nothing.
TEST_F(Drawing, CirclePointsOffThePageAreSkipped) {
  const std::vector<Point> octant = {{0, 10}, {1, 10}, {2, 10}, {3, 9}, {4, 9}, {5, 8}, {6, 7}};
  // The last six touch the page with one point, or just miss it.
  for (const Point& centre :
       {Point{0, 0}, Point{319, 199}, Point{5, 195}, Point{-3, 100}, Point{-10, 100},
        Point{-11, 100}, Point{329, 100}, Point{330, 100}, Point{160, -10}, Point{160, 209}}) {
    clear();
    toolkit::draw_circle(centre.first, centre.second, 10, ink);
    EXPECT_EQ(drawn(), outline(centre, octant)) << centre.first << ", " << centre.second;
  }
}

// Nothing is taken from outline() here, because its own int additions would overflow at these
// centres.
TEST_F(Drawing, CirclesReachingTheEndsOfIntDrawNothing) {
  const struct {
    int x, y, radius;
  } cases[] = {
      {int_max, 100, 5},   {int_min, 100, 5},       {100, int_max, 5},
      {100, int_min, 255}, {int_max, int_max, 255}, {int_min + 3, int_min, 0x7FFFFFFF},
  };
  for (const auto& c : cases) {
    clear();
    toolkit::draw_circle(c.x, c.y, c.radius, ink);
    EXPECT_TRUE(drawn().empty()) << c.x << ", " << c.y << ", radius " << c.radius;
  }
}

// Columns run from x + 1 to x + width, kept within 1 to 319, and rows from y to y + height - 1,
// kept within 0 to 198. So 20 by 20 at (310, 195) fills columns 311 to 319 and rows 195 to 198: 9
// * 4 = 36 pixels.
struct RectCase {
  std::int16_t x, y;
  // Unsigned, so 0xFFFF is 65535 and not -1: from x = -32768 it reaches column 32767 and covers
  // the page.
  std::uint16_t width, height;
  // The filled area, inclusive; an empty area when first_column > last_column.
  int first_column, last_column, first_row, last_row;
  std::size_t pixels;
};

TEST_F(Drawing, FillRectExamples) {
  const RectCase cases[] = {
      {0, 0, 320, 200, 1, 319, 0, 198, 63481},
      {10, 20, 1, 1, 11, 11, 20, 20, 1},
      {-3, -2, 10, 10, 1, 7, 0, 7, 56},
      {310, 195, 20, 20, 311, 319, 195, 198, 36},
      {10, 10, 0xFFFF, 3, 11, 319, 10, 12, 927},
      {-32768, -32768, 0xFFFF, 0xFFFF, 1, 319, 0, 198, 63481},
      {0, 0, 319, 199, 1, 319, 0, 198, 63481},
      {0, 0, 318, 198, 1, 318, 0, 197, 62964},
      // Nothing drawn:
      {319, 0, 5, 5, 1, 0, 0, 0, 0},
      {0, 199, 5, 5, 1, 0, 0, 0, 0},
      {-10, 5, 10, 3, 1, 0, 0, 0, 0},
      {320, 0, 5, 5, 1, 0, 0, 0, 0},
      {10, 10, 0, 5, 1, 0, 0, 0, 0},
      {10, 10, 5, 0, 1, 0, 0, 0, 0},
      {0, 0, 0, 0, 1, 0, 0, 0, 0},
      {-100, 5, 50, 5, 1, 0, 0, 0, 0},
      {5, -100, 5, 50, 1, 0, 0, 0, 0},
      {5, -5, 5, 5, 1, 0, 0, 0, 0},
      {32767, 0, 5, 5, 1, 0, 0, 0, 0},
      {0, 32767, 5, 5, 1, 0, 0, 0, 0},
  };
  for (const RectCase& c : cases) {
    clear();
    toolkit::fill_rect(c.x, c.y, c.width, c.height, ink | 0x300);
    Points expected;
    // The cases that draw nothing hold columns 1 to 0, so no point is added even though their row
    // range, 0 to 0, is not empty.
    for (int row = c.first_row; row <= c.last_row && c.first_column <= c.last_column; ++row) {
      for (int column = c.first_column; column <= c.last_column; ++column) {
        expected.insert({column, row});
      }
    }
    const Points points = drawn();
    EXPECT_EQ(points.size(), c.pixels)
        << "fill_rect(" << c.x << ", " << c.y << ", " << c.width << ", " << c.height << ")";
    EXPECT_EQ(points, expected) << "fill_rect(" << c.x << ", " << c.y << ", " << c.width << ", "
                                << c.height << ")";
  }
}

TEST_F(Drawing, PrimitivesDrawIntoTheScreenAfterSetVideoMode) {
  pc::Machine& m = machine_;
  // Replaces the page chosen in SetUp, so drawing goes to video memory; the last check shows that
  // page_ kept its zeros.
  toolkit::set_video_mode(1);
  toolkit::draw_line(0, 0, 2, 0, ink);
  toolkit::draw_circle(100, 100, 1, ink);
  toolkit::fill_rect(9, 9, 1, 1, ink);
  // Offsets are y * 320 + x: the line's last point (2, 0), the circle's lowest (100, 101), and the
  // rectangle's one pixel (10, 9), a column to the right of its x.
  EXPECT_EQ(m.video_memory()[2], ink);
  EXPECT_EQ(m.video_memory()[101 * 320 + 100], ink);
  EXPECT_EQ(m.video_memory()[9 * 320 + 10], ink);
  EXPECT_TRUE(std::all_of(page_.begin(), page_.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
