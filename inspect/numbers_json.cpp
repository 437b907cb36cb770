/*
 * Writes one captured frame's numbers as a single JSON object with a newline at its end.
 * numbers_json opens the object, writes the run's own figures and then calls one function per
 * section; each adds a key and its object through the same Json writer, which gathers the text and
 * places the commas. The writer checks neither nesting nor pairing, so every open needs its close
 * and every key its value, in the order of the calls.
 */
#include "inspect/numbers_json.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

using toolkit::Rgb6;

namespace inspect {

namespace {

// A small writer of the document's parts: numbers, arrays of numbers,
// keys. Every value it writes is a number or a fixed name, so nothing needs
// escaping.
class Json {
 public:
  // The comma belongs before the key. Setting fresh_ afterwards keeps the value from getting one
  // of its own, which would break the pair.
  void key(const char* name) {
    comma();
    text_ += '"';
    text_ += name;
    text_ += "\": ";
    fresh_ = true;
  }
  void number(long long value) {
    comma();
    text_ += std::to_string(value);
  }
  // `format` must take exactly one double; text beyond 31 characters would be cut off by the
  // buffer.
  void real(double value, const char* format) {
    comma();
    std::array<char, 32> digits{};
    std::snprintf(digits.data(), digits.size(), format, value);
    text_ += digits.data();
  }
  void word(const char* value) {
    comma();
    text_ += '"';
    text_ += value;
    text_ += '"';
  }
  void open(char bracket) {
    comma();
    text_ += bracket;
    fresh_ = true;
  }
  // Clearing fresh_ matters for empty arrays: open has just set it, and without this the next item
  // would follow the bracket with no comma.
  void close(char bracket) {
    text_ += bracket;
    fresh_ = false;
  }
  template <typename Range>
  void numbers(const Range& values) {
    open('[');
    for (const auto v : values) {
      number(static_cast<long long>(v));
    }
    close(']');
  }
  void levels(const Rgb6& c) { numbers(std::array<int, 3>{c.red, c.green, c.blue}); }
  // Moves the text out, so this is the writer's last call.
  std::string take() { return std::move(text_); }

 private:
  // Separators are written ahead of an item, not behind it, so no trailing comma has to be
  // removed: 1 and 2 in an array come out as [1, 2].
  void comma() {
    if (!fresh_) {
      text_ += ", ";
    }
    fresh_ = false;
  }
  std::string text_;
  bool fresh_ = true;
};

void write_palette(Json& j, const FrameNumbers& n) {
  j.key("palette");
  j.open('{');
  j.key("entries");
  j.open('[');
  for (std::size_t c = 0; c < 256; ++c) {
    // The DAC copy is flat, three levels to an entry: entry 2 is at 6, 7 and 8.
    j.numbers(std::array<int, 3>{n.dac[3 * c], n.dac[3 * c + 1], n.dac[3 * c + 2]});
  }
  j.close(']');
  j.close('}');
}

void write_colour_index(Json& j, const FrameNumbers& n) {
  const IndexFigures f = index_figures(n.bucket_ends.data());
  j.key("colour_index");
  j.open('{');
  j.key("buckets");
  j.number(colour::bucket_count);
  j.key("candidates");
  j.number(f.candidates);
  j.key("largest_bucket");
  j.number(f.largest);
  j.key("buckets_of_largest");
  j.number(f.buckets_of_largest);
  j.key("buckets_of_one");
  j.number(f.buckets_of_one);
  j.key("counts");
  j.open('[');
  for (int b = 0; b < static_cast<int>(colour::bucket_count); ++b) {
    j.number(bucket_size(n.bucket_ends.data(), b));
  }
  j.close(']');
  j.key("candidates_by_bucket");
  j.open('[');
  for (int b = 0; b < static_cast<int>(colour::bucket_count); ++b) {
    // With ends of 3, 3 and 7, bucket 2 starts at 3. An empty bucket still writes its empty array,
    // so a position in the list remains the bucket's number.
    const int start = b == 0 ? 0 : n.bucket_ends[static_cast<std::size_t>(b - 1)];
    j.numbers(std::span(n.bucket_list)
                  .subspan(static_cast<std::size_t>(start),
                           static_cast<std::size_t>(bucket_size(n.bucket_ends.data(), b))));
  }
  j.close(']');
  j.close('}');
}

void write_shade_table(Json& j, const FrameNumbers& n) {
  j.key("shade_table");
  j.open('{');
  j.key("rows");
  j.number(64);
  j.key("ranges");
  j.open('[');
  // Both rows are inclusive, and the three ranges together cover the table's 64 rows without a
  // gap.
  const struct {
    const char* name;
    int first;
    int last;
  } ranges[] = {{"fade", 0, 31}, {"heat", 32, 47}, {"cold", 48, 63}};
  for (const auto& r : ranges) {
    j.open('{');
    j.key("name");
    j.word(r.name);
    j.key("first_row");
    j.number(r.first);
    j.key("last_row");
    j.number(r.last);
    j.close('}');
  }
  j.close(']');
  j.key("entries");
  j.open('[');
  for (std::size_t row = 0; row < 64; ++row) {
    j.numbers(std::span(n.shade_table).subspan(row * 256, 256));
  }
  j.close(']');
  j.close('}');
}

void write_heat_field(Json& j, const FrameNumbers& n) {
  long long sum = 0;
  int hottest = 0;
  // Only the first 64 rows count towards the hottest cell and the sum; the hidden row 64 and the
  // source row 65 appear in the cells alone.
  for (std::size_t i = 0; i < 64 * 128; ++i) {
    sum += n.heat_field[i];
    hottest = std::max<int>(hottest, n.heat_field[i]);
  }
  j.key("heat_field");
  j.open('{');
  j.key("rows");
  j.number(66);
  j.key("columns");
  j.number(128);
  j.key("hidden_row");
  j.number(64);
  j.key("source_row");
  j.number(65);
  j.key("shown_hottest");
  j.number(hottest);
  j.key("shown_sum");
  j.number(sum);
  j.key("cells");
  j.open('[');
  for (std::size_t row = 0; row < 66; ++row) {
    j.numbers(std::span(n.heat_field).subspan(row * 128, 128));
  }
  j.close(']');
  j.close('}');
}

void write_frame_parameters(Json& j, const FrameNumbers& n) {
  const demo::FrameParams& p = n.params;
  j.key("frame_parameters");
  j.open('{');
  j.key("top_left");
  j.levels(p.top_left);
  j.key("top_right");
  j.levels(p.top_right);
  j.key("bottom_left");
  j.levels(p.bottom_left);
  j.key("bottom_right");
  j.levels(p.bottom_right);
  j.key("band_low");
  j.number(p.band_low);
  j.key("band_high");
  j.number(p.band_high);
  j.key("blur_x");
  j.number(p.blur_x);
  j.key("blur_y");
  j.number(p.blur_y);
  j.close('}');
}

void write_gradient(Json& j, const FrameNumbers& n) {
  j.key("gradient");
  j.open('{');
  j.key("pixels");
  j.number(static_cast<long long>(gradient_pixels));
  j.key("replayed_as_on_screen");
  j.number(n.replay_equal);
  j.key("exact_colour_matches");
  j.number(n.exact_matches);
  j.key("whole_levels_kept");
  j.number(n.whole_levels_kept);
  j.key("carried_min");
  // Written as raw 16.16 integers, unlike the corner colours, which are plain levels: -3.0 appears
  // as -196608.
  j.numbers(n.carried_min);
  j.key("carried_max");
  j.numbers(n.carried_max);
  j.close('}');
}

}  // namespace

IndexFigures index_figures(const std::uint16_t* bucket_ends) {
  IndexFigures f;
  // The ends run cumulatively through one list, so the last of them is the number of all
  // candidates.
  f.candidates = bucket_ends[colour::bucket_count - 1];
  for (int b = 0; b < static_cast<int>(colour::bucket_count); ++b) {
    const int size = bucket_size(bucket_ends, b);
    // A new largest size sets the count to 0 and the line after the block counts the bucket
    // itself. Sizes 2, 5, 1, 5 end with a largest of 5, found twice, and one bucket of one.
    if (size > f.largest) {
      f.largest = size;
      f.buckets_of_largest = 0;
    }
    f.buckets_of_largest += size == f.largest ? 1 : 0;
    f.buckets_of_one += size == 1 ? 1 : 0;
  }
  return f;
}

std::string numbers_json(const FrameNumbers& n) {
  Json j;
  j.open('{');
  j.key("ticks");
  j.number(n.ticks);
  j.key("frame");
  j.number(static_cast<long long>(n.frame));
  j.key("frame_clock");
  // Nine significant digits are enough to read a single-precision value back exactly.
  j.real(n.clock, "%.9g");
  j.key("generator_at_frame_start");
  j.number(n.start_state);
  write_frame_parameters(j, n);
  write_colour_index(j, n);
  write_gradient(j, n);
  write_heat_field(j, n);
  write_palette(j, n);
  write_shade_table(j, n);
  j.close('}');
  return j.take() + "\n";
}

}  // namespace inspect
