/*
 * Turns a point on one of the inspector's pictures into a line of text about what is drawn there.
 * describe_point refuses points outside the view and passes the rest to one function per view,
 * which undoes that view's layout to find the entry, cell or pixel and reads its values from the
 * captured numbers or the gradient replay. An empty string means there is nothing to tell, as on a
 * gap between slices or beside a table.
 */
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "inspect/numbers_json.h"

namespace inspect {

namespace {

constexpr int strip_room = strip_width + 1;
constexpr int slice_side = 8 * bucket_cell;

// The line's parts one after another: numbers in decimal, text as it is.
void append(std::string& to, std::string_view text) {
  to.append(text);
}
// Bytes and 16-bit values promote to int and land here, so a byte of 65 prints as 65 and not as a
// letter.
void append(std::string& to, int number) {
  to.append(std::to_string(number));
}
template <typename... Parts>
std::string join(const Parts&... parts) {
  std::string text;
  (append(text, parts), ...);
  return text;
}

std::string entry_text(const FrameNumbers& n, int c) {
  const auto at = 3 * static_cast<std::size_t>(c);
  return join("colour ", c, " (", n.dac[at], ", ", n.dac[at + 1], ", ", n.dac[at + 2], ")");
}

std::string level16_text(std::int32_t v) {
  std::array<char, 24> text{};
  // From 16.16 fixed point: 0x18000 prints as 1.50. The longest result is -32768.00, well inside
  // the 24 bytes.
  std::snprintf(text.data(), text.size(), "%.2f", static_cast<double>(v) / 65536.0);
  return text.data();
}

std::string bucket_text(const FrameNumbers& n, int x, int y) {
  // Slices of eight red levels lie four to a row. The second slice of the lower row is slice 5;
  // green cell 2 and blue cell 3 in it give bucket 64 * 5 + 8 * 2 + 3 = 339, which covers red
  // 40..47, green 16..23 and blue 24..31.
  const int slice = (y / (slice_side + slice_gap)) * 4 + x / (slice_side + slice_gap);
  const int in_x = x % (slice_side + slice_gap);
  const int in_y = y % (slice_side + slice_gap);
  if (in_x >= slice_side || in_y >= slice_side || slice >= 8) {
    return {};
  }
  const int green = in_y / bucket_cell;
  const int blue = in_x / bucket_cell;
  const int b = 64 * slice + 8 * green + blue;
  // The table keeps only where each bucket ends, so a bucket starts at the end of the one before
  // it, and bucket 0 at 0.
  const int start = b == 0 ? 0 : n.bucket_ends[static_cast<std::size_t>(b - 1)];
  const int size = bucket_size(n.bucket_ends.data(), b);
  std::string text = join("bucket ", b, " (red ", 8 * slice, "..", 8 * slice + 7, ", green ",
                          8 * green, "..", 8 * green + 7, ", blue ", 8 * blue, "..", 8 * blue + 7,
                          "): ", size, size == 1 ? " candidate:" : " candidates:");
  for (int i = 0; i < size; ++i) {
    text += join(" ", n.bucket_list[static_cast<std::size_t>(start) + static_cast<std::size_t>(i)]);
  }
  return text;
}

std::string shade_text(const FrameNumbers& n, int x, int y) {
  if (x < strip_room || x >= strip_room + 256) {
    return {};
  }
  const int c = x - strip_room;
  const char* range = y < 32 ? "fade" : y < 48 ? "heat" : "cold";
  return join("row ", y, " (", range, "): ", entry_text(n, c), " becomes ",
              entry_text(n, n.shade_table[cell_index(y, 256, c)]));
}

std::string heat_text(const FrameNumbers& n, int x, int y) {
  if (x < strip_room || x >= strip_room + 128) {
    return {};
  }
  const int column = x - strip_room;
  const char* role = y == 64 ? " (hidden)" : y == 65 ? " (source)" : "";
  return join("row ", y, role, ", column ", column, ": heat ",
              n.heat_field[cell_index(y, 128, column)]);
}

std::string gradient_text(const FrameNumbers& n, const GradientReplay& g, int x, int y) {
  // The remainder folds panels that stand side by side onto one, so the same pixel gives the same
  // text in each of them.
  const int px = x % (gradient_width + panel_gap);
  if (px >= gradient_width) {
    return {};
  }
  const auto i = cell_index(y, gradient_width, px);
  const Levels16& e = g.exact[i];
  const Levels16& a = g.carried[i];
  return join("pixel ", px, ", ", gradient_top + y, ": exact ", level16_text(e[0]), ", ",
              level16_text(e[1]), ", ", level16_text(e[2]), "; added ", level16_text(a[0]), ", ",
              level16_text(a[1]), ", ", level16_text(a[2]), "; ", entry_text(n, g.colour[i]));
}

std::string parameters_text(const FrameNumbers& n, int x, int y) {
  const demo::FrameParams& p = n.params;
  if (y >= 200) {
    return "corners: top left, top right, bottom left, bottom right";
  }
  return join("pixel ", x, ", ", y, "; band ", p.band_low, "..", p.band_high, "; blur square from ",
              p.blur_x, ", ", p.blur_y);
}

}  // namespace

std::string describe_point(View view, const FrameNumbers& n, const GradientReplay& g, int x,
                           int y) {
  const ViewShape shape = view_shape(view);
  if (x < 0 || y < 0 || x >= shape.width || y >= shape.height) {
    return {};
  }
  switch (view) {
    // Swatches run 16 to a row: the third one in the second row is entry 1 * 16 + 2 = 18.
    case View::palette: return entry_text(n, (y / swatch_size) * 16 + x / swatch_size);
    case View::colour_index: return bucket_text(n, x, y);
    case View::shade_table: return shade_text(n, x, y);
    case View::heat_field: return heat_text(n, x, y);
    case View::frame_parameters: return parameters_text(n, x, y);
    case View::gradient: return gradient_text(n, g, x, y);
  }
  return {};
}

}  // namespace inspect
