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
    : children_(zeroed<std::uint16_t>(std::size_t{codes} << 8U)),
      keys_(codes),
      run_codes_(zeroed<std::uint16_t>(std::size_t{256} * codes)),
      longest_run_(256, 1),
      longest_code_(256) {}

void GifLzw::clear() {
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

  std::uint16_t* const children = children_.get();
  std::uint32_t* const keys = keys_.data();
  // What children_ says holds only for the codes given out since the last
  // clear, and only if that code was given to this very string.
  const auto child = [&](std::uint32_t key) -> unsigned {
    const unsigned code = children[key];
    return code >= first_code && code < next && keys[code] == key ? code : 0;
  };
  std::uint16_t* const run_codes = run_codes_.get();
  std::uint16_t* const longest = longest_run_.data();
  std::uint16_t* const longest_code = longest_code_.data();
  // A new string (prefix, pixel), or a clear code when the codes are spent.
  const auto add = [&](unsigned prefix, std::uint8_t pixel) {
    writer.put(prefix, next);
    if (next >= last_code) {
      writer.put(clear_code, next);
      next = first_code;
      writer.restart(min_code_bits);
      clear();
      return;
    }
    const std::uint32_t key = std::uint32_t{pixel} << max_code_bits | prefix;
    children[key] = static_cast<std::uint16_t>(next);
    keys[next] = key;
    if (prefix == longest_code[pixel]) {
      const unsigned run = ++longest[pixel];
      run_codes[std::size_t{pixel} * codes + run] = static_cast<std::uint16_t>(next);
      longest_code[pixel] = static_cast<std::uint16_t>(next);
    }
    ++next;
  };

  unsigned current = px[0];
  std::size_t i = 1;
  while (i < count) {
    const std::uint8_t pixel = px[i];
    ++i;
    if (const unsigned code = child(std::uint32_t{pixel} << max_code_bits | current); code != 0) {
      current = code;
      continue;
    }
    add(current, pixel);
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
      add(longest_code[pixel], pixel);
      current = pixel;
      if (left == 0) {
        break;
      }
    }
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
