// SHA-256 of a run's dump, for the self-check and --expect: the same code in
// every edition (the desktop, the page and DOS, which has no library to
// lean on), so a sum means one thing everywhere.
//
//   host::Sha256 sum;
//   sum.add(bytes);                       // as many times as needed
//   host::Sha256::Hex hex = sum.hex();   // 64 lower-case digits and a NUL
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;
  using Hex = std::array<char, 65>;  // NUL-terminated

  void add(std::span<const std::uint8_t> bytes);
  // The digest of everything added; the object is spent afterwards.
  [[nodiscard]] Digest digest();
  [[nodiscard]] Hex hex();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> block_{};
  std::size_t filled_ = 0;    // bytes waiting in block_
  std::uint64_t length_ = 0;  // bytes added in all
};

// The sum of `bytes` as 64 lower-case hex digits.
[[nodiscard]] Sha256::Hex sha256_hex(std::span<const std::uint8_t> bytes);

// Whether `text` is 64 hex digits (either case), as a sum is written.
[[nodiscard]] bool is_sha256_hex(const char* text);

// Whether `hex` names the same sum as `expected` (case aside).
[[nodiscard]] bool same_sha256(const Sha256::Hex& hex, const char* expected);

}  // namespace host
