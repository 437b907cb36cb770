// The bytes of one fuzz input, taken from the front as the values a target
// needs. Past the end every value is 0, so any input, even an empty one,
// gives a complete case.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  [[nodiscard]] bool empty() const { return bytes_.empty(); }
  [[nodiscard]] std::size_t remaining() const { return bytes_.size(); }

  std::uint8_t byte() {
    if (bytes_.empty()) {
      return 0;
    }
    const std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
  }
  bool flag() { return (byte() & 1) != 0; }

  // Little-endian, as many bytes as the type has.
  template <typename T>
  T number() {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      v |= std::uint64_t{byte()} << (8 * i);
    }
    return static_cast<T>(v);
  }

  // 0 .. n - 1 (0 for n = 0).
  std::uint32_t below(std::uint32_t n) { return n == 0 ? 0 : number<std::uint32_t>() % n; }

  // An int from the places where coordinates go wrong: anywhere, 16-bit,
  // around the page, or near either end of int.
  int coordinate() {
    switch (byte() % 4) {
      case 0: return number<std::int32_t>();
      case 1: return number<std::int16_t>();
      case 2: return static_cast<int>(number<std::uint16_t>() % 1120) - 400;
      default: {
        const int offset = number<std::uint16_t>();
        return flag() ? INT_MIN + offset : INT_MAX - offset;
      }
    }
  }

  // Up to `n` bytes (fewer at the end of the input).
  std::vector<std::uint8_t> bytes(std::size_t n) {
    const std::size_t taken = std::min(n, bytes_.size());
    std::vector<std::uint8_t> out(bytes_.begin(),
                                  bytes_.begin() + static_cast<std::ptrdiff_t>(taken));
    bytes_ = bytes_.subspan(taken);
    return out;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace fuzz
