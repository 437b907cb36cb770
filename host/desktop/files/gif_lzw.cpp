#include "host/desktop/files/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

namespace host {

namespace {

// giflib clears the dictionary instead of giving out its last code.
constexpr unsigned last_code = GifLzw::codes - 1;
constexpr std::size_t sub_block_bytes = 255;

// How many of pixels[from, count) are `colour`.
std::size_t run_length(const std::uint8_t* pixels, std::size_t from, std::size_t count,
                       std::uint8_t colour) {
  std::size_t at = from;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t all = 0x0101010101010101ULL * colour;
    while (at + sizeof all <= count) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, pixels + at, sizeof eight);
      if (const std::uint64_t differ = eight ^ all; differ != 0) {
        return at - from + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
      }
      at += sizeof all;
    }
  }
  while (at < count && pixels[at] == colour) {
    ++at;
  }
  return at - from;
}

// The codes packed low bit first, as giflib packs them, with its rule for
// widening them: once the next code to be given out no longer fits, after
// the code being written. It writes 8 bytes ahead of the bytes it keeps.
class CodeWriter {
 public:
  CodeWriter(std::uint8_t* out, int min_code_bits)
      : out_(out), bits_(min_code_bits + 1), limit_(1U << bits_) {}

  void put(unsigned code, unsigned next_code) {
    pending_ |= std::uint64_t{code} << held_;
    held_ += bits_;
    // The whole bytes out without a branch (a mispredicted one cost a fifth
    // of the time): eight written, one or two of them kept.
    std::memcpy(out_, &pending_, sizeof pending_);
    const int bytes = held_ >> 3;
    out_ += bytes;
    pending_ >>= 8 * bytes;
    held_ &= 7;
    if (next_code >= limit_) {
      limit_ = 1U << ++bits_;
    }
  }
  // The code, written only if `write` is 1 (0: nothing written), without
  // a branch; the code size is not to be raised after it.
  void put_if(unsigned code, unsigned write) {
    const unsigned none = write - 1;  // all ones when not written
    pending_ |= std::uint64_t{code & ~none} << held_;
    held_ += bits_ & static_cast<int>(~none);
    std::memcpy(out_, &pending_, sizeof pending_);
    const int bytes = held_ >> 3;
    out_ += bytes;
    pending_ >>= 8 * bytes;
    held_ &= 7;
  }
  // The first code to be given out after which the code size is raised.
  [[nodiscard]] unsigned limit() const { return limit_; }
  void restart(int min_code_bits) {
    bits_ = min_code_bits + 1;
    limit_ = 1U << bits_;
  }
  std::uint8_t* flush() {
    while (held_ > 0) {
      *out_++ = static_cast<std::uint8_t>(pending_);
      pending_ >>= 8U;
      held_ -= 8;
    }
    return out_;
  }

 private:
  std::uint8_t* out_;
  std::uint64_t pending_ = 0;
  int held_ = 0;
  int bits_;
  unsigned limit_;
};

}  // namespace

// Zeroed by the system, page by page as they are first touched: a coder
// touches few of the rows of its tables.
template <typename T>
GifLzw::Zeroed<T> GifLzw::zeroed(std::size_t count) {
  Zeroed<T> table(static_cast<T*>(std::calloc(count, sizeof(T))));
  if (!table) {
    throw std::bad_alloc();
  }
  return table;
}

GifLzw::GifLzw()
    : table_(std::size_t{1} << table_bits),
      run_codes_(zeroed<std::uint16_t>(std::size_t{256} * codes)),
      longest_run_(256, 1),
      longest_code_(256) {}

void GifLzw::clear() {
  std::fill(table_.begin(), table_.end(), 0);
  std::fill(longest_run_.begin(), longest_run_.end(), 1);
  std::iota(longest_code_.begin(), longest_code_.end(), 0);
}

void GifLzw::encode(std::span<const std::uint8_t> pixels, int min_code_bits,
                    std::vector<std::uint8_t>& out) {
  const std::size_t count = pixels.size();
  if (count == 0) {
    return;
  }
  // Every code holds at most 12 bits of one pixel or more; with the clear
  // codes, the last two and the 8 bytes the writer stores at a time, no
  // more than two bytes a pixel and 16.
  data_.resize(std::max(data_.size(), 2 * count + 16));
  const std::uint8_t* px = pixels.data();
  const auto mask = static_cast<std::uint8_t>((1U << min_code_bits) - 1);
  if (mask != 0xFF) {
    // Kept at the end of the same buffer.
    data_.resize(std::max(data_.size(), 3 * count + 16));
    std::uint8_t* masked = data_.data() + data_.size() - count;
    std::transform(pixels.begin(), pixels.end(), masked,
                   [mask](std::uint8_t p) { return static_cast<std::uint8_t>(p & mask); });
    px = masked;
  }

  const unsigned clear_code = 1U << min_code_bits;
  const unsigned first_code = clear_code + 2;
  unsigned next = first_code;
  clear();
  CodeWriter writer(data_.data(), min_code_bits);
  writer.put(clear_code, next);

  // A place holds (prefix << 8 | pixel) << 12 | code; 0 is empty, as no
  // code given out is 0.
  std::uint32_t* const table = table_.data();
  constexpr std::uint32_t places = std::uint32_t{1} << table_bits;
  // Where (prefix, pixel) is looked for first: two quick operations once
  // the prefix is known, and a place of its own for all but 5% of the
  // strings of a recording (a plain exclusive or gives twice the probes).
  const auto first_place = [](unsigned prefix, std::uint8_t pixel) {
    return (prefix * 9 ^ std::uint32_t{pixel} << (table_bits - 8)) & (places - 1);
  };
  // The place of (prefix, pixel), or the empty one where it would go.
  const auto place_of = [&](unsigned prefix, std::uint8_t pixel) {
    const std::uint32_t key = prefix << 8 | pixel;
    std::uint32_t place = first_place(prefix, pixel);
    while (table[place] != 0 && table[place] >> max_code_bits != key) {
      place = (place + 1) & (places - 1);
    }
    return place;
  };
  std::uint16_t* const run_codes = run_codes_.get();
  std::uint16_t* const longest = longest_run_.data();
  std::uint16_t* const longest_code = longest_code_.data();
  // A new string (prefix, pixel) at its empty place, or a clear code when
  // the codes are spent.
  const auto add = [&](unsigned prefix, std::uint8_t pixel, std::uint32_t place) {
    writer.put(prefix, next);
    if (next >= last_code) {
      writer.put(clear_code, next);
      next = first_code;
      writer.restart(min_code_bits);
      clear();
      return;
    }
    table[place] = (std::uint32_t{prefix} << 8 | pixel) << max_code_bits | next;
    if (prefix == longest_code[pixel]) {
      const unsigned run = ++longest[pixel];
      run_codes[std::size_t{pixel} * codes + run] = static_cast<std::uint16_t>(next);
      longest_code[pixel] = static_cast<std::uint16_t>(next);
    }
    ++next;
  };

  unsigned current = px[0];
  std::size_t i = 1;
  // Below it a new string is only given its code: the size stays, and no
  // clear is due.
  unsigned plain_below = std::min(writer.limit(), last_code);
  while (i < count) {
    const std::uint8_t pixel = px[i];
    ++i;
    const std::uint32_t key = current << 8 | pixel;
    std::uint32_t place = first_place(current, pixel);
    std::uint32_t entry = table[place];
    // On past a place that holds another string: neither empty nor this
    // one, in one test.
    while (std::min(entry, (entry >> max_code_bits) ^ key) != 0) {
      place = (place + 1) & (places - 1);
      entry = table[place];
    }
    // Whether the string is known is as good as random in a dithered
    // picture, so the common cases take no branch on it: a known string
    // goes on, a new one is written and given its code.
    // (Worked out as a carry, not a comparison, which the compiler would
    // turn back into a branch.)
    const auto is_new = static_cast<unsigned>((std::uint64_t{entry} - 1) >> 63U);
    const unsigned special = static_cast<unsigned>(next >= plain_below) |
                             static_cast<unsigned>(i == count || px[i] == pixel) |
                             static_cast<unsigned>(current == longest_code[pixel]);
    if ((is_new & special) == 0) {
      writer.put_if(current, is_new);
      const std::uint32_t new_mask = 0U - is_new;
      table[place] = entry | ((key << max_code_bits | next) & new_mask);
      next += is_new;
      current = ((entry & (codes - 1)) & ~new_mask) | (pixel & new_mask);
      continue;
    }
    add(current, pixel, place);
    plain_below = std::min(writer.limit(), last_code);
    current = pixel;
    if (i == count || px[i] != pixel) {
      continue;
    }
    // A run of one colour, begun afresh: it goes through the strings of
    // the colour's runs the dictionary holds, the longest each time, and
    // each string one longer than those is new.
    std::size_t left = run_length(px, i, count, pixel);
    for (;;) {
      const std::size_t known = longest[pixel];
      if (1 + left <= known) {
        current = run_codes[std::size_t{pixel} * codes + 1 + left];
        i += left;
        break;
      }
      i += known;
      left -= known;
      const unsigned prefix = longest_code[pixel];
      add(prefix, pixel, place_of(prefix, pixel));
      current = pixel;
      if (left == 0) {
        break;
      }
    }
    plain_below = std::min(writer.limit(), last_code);
  }
  writer.put(current, next);
  writer.put(clear_code + 1, next);
  const std::size_t bytes = static_cast<std::size_t>(writer.flush() - data_.data());

  out.reserve(out.size() + bytes + bytes / sub_block_bytes + 2);
  for (std::size_t from = 0; from < bytes; from += sub_block_bytes) {
    const std::size_t length = std::min(sub_block_bytes, bytes - from);
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), data_.data() + from, data_.data() + from + length);
  }
  out.push_back(0);
}

}  // namespace host
