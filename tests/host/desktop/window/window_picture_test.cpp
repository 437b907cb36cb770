#ifdef MODE13_HAVE_WINDOW

#include "host/desktop/window/window_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/desktop/window/notice_text.h"

namespace {

using host::PictureLayout;
using host::PixelTarget;
using host::Size;

constexpr std::uint32_t dark_mark = 0x1000;

// A picture whose every pixel tells where it is, and colours that tell the
// colour number and whether the line is the dark one.
struct Fixture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(64000);
  host::ColourTable colours;
  Fixture() {
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<std::uint8_t>(i % 320 + i / 320);
    }
    for (std::uint32_t c = 0; c < 256; ++c) {
      colours.bright[c] = c;
      colours.dark[c] = dark_mark | c;
    }
  }
  [[nodiscard]] std::uint32_t colour_at(int x, int y) const {
    return static_cast<std::uint8_t>(x + y);
  }
};

struct Canvas {
  std::vector<std::uint32_t> pixels;
  PixelTarget target;
  Canvas(int width, int height, int pitch)
      : pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0xDEADBEEF),
        target{pixels, width, height, pitch} {}
  [[nodiscard]] std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.pitch) +
                  static_cast<std::size_t>(x)];
  }
};

TEST(WindowPicture, FitsTheLargestWholeScaleCentred) {
  const struct {
    Size window;
    bool aspect;
    PictureLayout layout;
  } cases[] = {
      {{1280, 1024}, false, {4, 0, 112, 1280, 800}},
      {{1280, 1024}, true, {4, 0, 32, 1280, 960}},
      {{640, 400}, false, {2, 0, 0, 640, 400}},
      {{1920, 1080}, false, {5, 160, 40, 1600, 1000}},
      // Smaller than the picture: scaled down to fit, in its shape.
      {{300, 150}, false, {1, 30, 0, 240, 150}},
      {{160, 100}, false, {1, 0, 0, 160, 100}},
      {{100, 400}, true, {1, 0, 162, 100, 75}},
      {{639, 399}, false, {1, 159, 99, 320, 200}},  // a pixel short of 2: whole scale 1
  };
  for (const auto& c : cases) {
    const PictureLayout got = host::fit_picture(c.window, host::logical_size(c.aspect));
    SCOPED_TRACE(std::to_string(c.window.width) + "x" + std::to_string(c.window.height));
    EXPECT_EQ(got.scale, c.layout.scale);
    EXPECT_EQ(got.left, c.layout.left);
    EXPECT_EQ(got.top, c.layout.top);
    EXPECT_EQ(got.width, c.layout.width);
    EXPECT_EQ(got.height, c.layout.height);
  }
}

// Each pixel scale x scale; the letterbox black; the target's pitch kept.
TEST(WindowPicture, EachPixelIsAWholeSquareAndTheRestBlack) {
  const Fixture f;
  Canvas canvas(660, 420, 700);
  const PictureLayout layout = host::fit_picture({660, 420}, host::logical_size(false));
  ASSERT_EQ(layout.scale, 2);
  host::draw_picture(f.pixels, f.colours, layout, {}, canvas.target);
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 199}, {17, 123}, {200, 1}}) {
    for (int d = 0; d < 4; ++d) {
      EXPECT_EQ(canvas.at(10 + 2 * x + d % 2, 10 + 2 * y + d / 2), f.colour_at(x, y))
          << x << "," << y;
    }
  }
  EXPECT_EQ(canvas.at(9, 100), 0U);
  EXPECT_EQ(canvas.at(650, 100), 0U);
  EXPECT_EQ(canvas.at(100, 9), 0U);
  EXPECT_EQ(canvas.at(100, 410), 0U);
  EXPECT_EQ(canvas.at(660, 0), 0xDEADBEEFU);  // beyond the width, in the pitch: untouched
}

// Scanlines: a row of the picture is two lines of the 400-line scan, the
// second darker; at scale 3 the first line takes two rows, the second one.
TEST(WindowPicture, ScanlinesDarkenTheSecondLineOfEachRow) {
  const Fixture f;
  for (const int scale : {2, 3, 4}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    Canvas canvas(320 * scale, 200 * scale, 320 * scale);
    const PictureLayout layout = host::fit_picture({320 * scale, 200 * scale}, {320, 200});
    host::draw_picture(f.pixels, f.colours, layout, {.aspect = false, .scanlines = true},
                       canvas.target);
    const int bright_rows = scale - scale / 2;
    for (int row = 0; row < scale; ++row) {
      const std::uint32_t want = f.colour_at(5, 7) | (row < bright_rows ? 0 : dark_mark);
      EXPECT_EQ(canvas.at(5 * scale, 7 * scale + row), want) << "row " << row;
    }
  }
  // At scale 1 there is no second line to darken.
  Canvas one(320, 200, 320);
  host::draw_picture(f.pixels, f.colours, host::fit_picture({320, 200}, {320, 200}),
                     {.aspect = false, .scanlines = true}, one.target);
  EXPECT_EQ(one.at(3, 3), f.colour_at(3, 3));
}

// 4:3 spreads the 200 rows over 240: window row r shows row r * 5 / 6.
TEST(WindowPicture, FourToThreeSpreadsTwoHundredRowsOverTwoHundredForty) {
  const Fixture f;
  Canvas canvas(320, 240, 320);
  host::draw_picture(f.pixels, f.colours, host::fit_picture({320, 240}, {320, 240}),
                     {.aspect = true, .scanlines = false}, canvas.target);
  for (const int row : {0, 5, 6, 7, 120, 239}) {
    EXPECT_EQ(canvas.at(0, row), f.colour_at(0, row * 5 / 6)) << "row " << row;
  }
}

// With --any-scale the picture fills the window in its shape, whatever the
// scale; the whole part is what the notices and scanlines go by.
TEST(WindowPicture, AnyScaleFillsTheWindowInThePicturesShape) {
  const struct {
    Size window;
    bool aspect;
    PictureLayout layout;
  } cases[] = {
      {{1280, 1024}, false, {4, 0, 112, 1280, 800}},  // a whole scale stays one
      {{1000, 1000}, false, {3, 0, 187, 1000, 625}}, {{1920, 1080}, false, {5, 96, 0, 1728, 1080}},
      {{1920, 1080}, true, {4, 240, 0, 1440, 1080}}, {{479, 300}, false, {1, 0, 0, 479, 299}},
      {{300, 150}, false, {1, 30, 0, 240, 150}},
  };
  for (const auto& c : cases) {
    const PictureLayout got =
        host::fit_picture(c.window, host::logical_size(c.aspect), host::ScaleMode::any);
    SCOPED_TRACE(std::to_string(c.window.width) + "x" + std::to_string(c.window.height));
    EXPECT_EQ(got.scale, c.layout.scale);
    EXPECT_EQ(got.left, c.layout.left);
    EXPECT_EQ(got.top, c.layout.top);
    EXPECT_EQ(got.width, c.layout.width);
    EXPECT_EQ(got.height, c.layout.height);
  }
}

// Scaled to any size, each pixel of the window shows the picture's pixel
// under it: column x * 320 / width, row y * 200 / height (the nearest
// neighbour, rounded down), never outside the picture and never past the
// target.
TEST(WindowPicture, AnySizeShowsTheNearestNeighbourOfEachPixel) {
  const Fixture f;
  const struct {
    Size window;
    host::ScaleMode mode;
  } cases[] = {
      {{160, 100}, host::ScaleMode::whole},  // a half: every second column and row
      {{300, 150}, host::ScaleMode::whole}, {{17, 11}, host::ScaleMode::whole},
      {{1, 1}, host::ScaleMode::whole},     {{479, 300}, host::ScaleMode::any},
      {{1000, 625}, host::ScaleMode::any},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.width) + "x" + std::to_string(c.window.height));
    Canvas canvas(c.window.width, c.window.height, c.window.width + 3);
    const PictureLayout layout = host::fit_picture(c.window, {320, 200}, c.mode);
    host::draw_picture(f.pixels, f.colours, layout, {}, canvas.target);
    std::size_t wrong = 0;
    for (int y = 0; y < c.window.height; ++y) {
      for (int x = 0; x < c.window.width; ++x) {
        const int px = x - layout.left;
        const int py = y - layout.top;
        const bool inside = px >= 0 && px < layout.width && py >= 0 && py < layout.height;
        const std::uint32_t want =
            inside ? f.colour_at(px * 320 / layout.width, py * 200 / layout.height) : 0U;
        wrong += canvas.at(x, y) != want ? 1U : 0U;
      }
      EXPECT_EQ(canvas.at(c.window.width, y), 0xDEADBEEFU);  // the pitch's tail untouched
    }
    EXPECT_EQ(wrong, 0U);
  }
}

// A notice is drawn by the front end with its own font on a box; a
// character it lacks is a blank; lower case is its own, as file names have
// it.
TEST(NoticeText, DrawsItsGlyphsOnABox) {
  Canvas canvas(100, 40, 100);
  host::fill_target(canvas.target, 7);
  const host::NoticeColours colours{.box = 1, .text = 2};
  host::draw_notice(canvas.target, "I", 0, 0, 2, colours);
  // 'I' starts .###. : with 2 dots of padding, its first dot is at (2, 2)
  // in dots, its first lit dot at (3, 2); 2 x 2 pixels a dot.
  EXPECT_EQ(canvas.at(4, 4), 1U);
  EXPECT_EQ(canvas.at(6, 4), 2U);
  EXPECT_EQ(canvas.at(7, 5), 2U);
  const Size box = host::notice_size("I", 2);
  EXPECT_EQ(box.width, (5 + 4) * 2);
  EXPECT_EQ(box.height, (7 + 4) * 2);
  EXPECT_EQ(canvas.at(box.width - 1, box.height - 1), 1U);
  EXPECT_EQ(canvas.at(box.width, 0), 7U);
  EXPECT_EQ(host::glyph_rows('~'), host::glyph_rows(' '));
  EXPECT_NE(host::glyph_rows('a'), host::glyph_rows('A'));
  EXPECT_EQ(host::glyph_rows('a')[0], 0);  // a small letter: nothing in its top row
  EXPECT_EQ(host::glyph_rows('A')[0], 0x0E);
  // Cut at the target's edges, never beyond.
  host::draw_notice(canvas.target, "PAUSED", 90, 35, 2, colours);
  EXPECT_EQ(canvas.at(99, 36), 1U);  // the padding above the text
  EXPECT_EQ(canvas.at(99, 39), 2U);  // the top of the P
}

}  // namespace

#endif  // MODE13_HAVE_WINDOW
