// The LZW coding of a GIF image's pixels, written byte for byte as giflib's
// EGifPutLine writes it: the same codes, a clear code at the same moments,
// the code size raised at the same codes, sub-blocks of 255 bytes and the
// empty block that ends them.
//
//   GifLzw lzw;
//   lzw.encode(pixels, 8, bytes);  // after giflib's image descriptor
//
// It exists because giflib's coder was most of a recording's time: a call
// and a probe of a small hash table for every pixel, a call for every byte.
// Here the dictionary is a table small enough to stay in the core's nearest
// cache, looked up inline; runs of one colour (the transparent pixels a
// recording is mostly made of) go a string at a time, and the bytes are
// packed in bulk. giflib still writes everything else of the file (and
// reads it in the tests).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace host {

class GifLzw {
 public:
  // The widest code GIF allows, and the most codes a dictionary holds.
  static constexpr int max_code_bits = 12;
  static constexpr int codes = 1 << max_code_bits;

  GifLzw();

  // Appends the LZW data of `pixels` (at least one) to `out`, with codes
  // starting at `min_code_bits` + 1 bits, as giflib does after writing
  // `min_code_bits` (2 to 8) as the image's code size. Pixels are taken
  // modulo 1 << min_code_bits, as giflib takes them. Allocates nothing once
  // it has coded an image as large.
  void encode(std::span<const std::uint8_t> pixels, int min_code_bits,
              std::vector<std::uint8_t>& out);

 private:
  void clear();

  // The dictionary: an open-addressed table of (prefix code, pixel) and its
  // code in one word, emptied at every clear. At most 4,096 codes in 16,384
  // places: a probe rarely goes past the first.
  static constexpr int table_bits = 14;
  std::vector<std::uint32_t> table_;

  struct Free {
    void operator()(void* table) const { std::free(table); }
  };
  template <typename T>
  using Zeroed = std::unique_ptr<T[], Free>;
  template <typename T>
  static Zeroed<T> zeroed(std::size_t count);

  // The code of each colour's run of each length, while the dictionary
  // holds it: run_codes_[colour * codes + length]; the longest held, and
  // its code.
  Zeroed<std::uint16_t> run_codes_;  // lengths from 2
  std::vector<std::uint16_t> longest_run_;
  std::vector<std::uint16_t> longest_code_;
  std::vector<std::uint8_t> data_;  // the codes' bytes before the sub-blocks
};

}  // namespace host
