/*
 * Computes SHA-256 over a stream of bytes. add() cuts the input into 64-byte blocks and compress()
 * folds each into state_, so the sum does not depend on how the bytes were split between calls.
 * digest() sends its padding through the same add() and then reads state_ out, so it changes the
 * object and must come once, after the last add().
 */
#include "host/sha256.h"

namespace host {

namespace {

constexpr std::array<std::uint32_t, 64> round_constants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t rotate_right(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

constexpr char digits[] = "0123456789abcdef";

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_hex_digit(char c) {
  const char l = lower(c);
  return (l >= '0' && l <= '9') || (l >= 'a' && l <= 'f');
}

}  // namespace

void Sha256::compress(const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w{};
  for (std::size_t i = 0; i < 16; ++i) {
    // Words are read high byte first whatever the machine's own order: 61 62 63 80 becomes
    // 0x61626380.
    w[i] = (static_cast<std::uint32_t>(block[i * 4]) << 24) |
           (static_cast<std::uint32_t>(block[i * 4 + 1]) << 16) |
           (static_cast<std::uint32_t>(block[i * 4 + 2]) << 8) | block[i * 4 + 3];
  }
  for (std::size_t i = 16; i < 64; ++i) {
    const std::uint32_t s0 =
        rotate_right(w[i - 15], 7) ^ rotate_right(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 =
        rotate_right(w[i - 2], 17) ^ rotate_right(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // The sums here and below wrap at 32 bits, as the algorithm requires; unsigned arithmetic does
    // that by definition.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::array<std::uint32_t, 8> v = state_;
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint32_t s1 =
        rotate_right(v[4], 6) ^ rotate_right(v[4], 11) ^ rotate_right(v[4], 25);
    const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + choice + round_constants[i] + w[i];
    const std::uint32_t s0 =
        rotate_right(v[0], 2) ^ rotate_right(v[0], 13) ^ rotate_right(v[0], 22);
    const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    const std::uint32_t t2 = s0 + majority;
    // Each round moves the eight words down one place; only places 0 and 4 get newly mixed values.
    v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
  }
  // Adding to the state from before the block, not replacing it, chains the blocks together.
  for (std::size_t i = 0; i < 8; ++i) {
    state_[i] += v[i];
  }
}

void Sha256::add(std::span<const std::uint8_t> bytes) {
  length_ += bytes.size();
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Input may bypass block_ only while nothing waits there, or bytes would be hashed out of
    // order. With 10 waiting, an add of 100 first fills the block with 54, and the last 46 wait.
    if (filled_ == 0 && bytes.size() - at >= block_.size()) {
      compress(bytes.data() + at);  // whole blocks straight from the input
      at += block_.size();
      continue;
    }
    block_[filled_++] = bytes[at++];
    if (filled_ == block_.size()) {
      compress(block_.data());
      filled_ = 0;
    }
  }
}

Sha256::Digest Sha256::digest() {
  // Taken before the padding, because add() counts the padding into length_ too.
  const std::uint64_t bits = length_ * 8;
  const std::uint8_t one_bit = 0x80;
  add({&one_bit, 1});
  const std::uint8_t zero = 0;
  // Stops 8 bytes short of a full block, for the length. After 3 bytes of input that takes 52
  // zeros; after 60 the zeros run over into a second block.
  while (filled_ != 56) {
    add({&zero, 1});
  }
  std::array<std::uint8_t, 8> length_bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    length_bytes[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  }
  // These 8 bytes fill the block, which makes add() compress it, so state_ is final below.
  add(length_bytes);
  Digest out{};
  for (std::size_t i = 0; i < 32; ++i) {
    out[i] = static_cast<std::uint8_t>(state_[i / 4] >> (24 - 8 * (i % 4)));
  }
  return out;
}

Sha256::Hex Sha256::hex() {
  const Digest bytes = digest();
  Hex out{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[i * 2] = digits[bytes[i] >> 4];
    out[i * 2 + 1] = digits[bytes[i] & 0x0F];
  }
  out[64] = '\0';
  return out;
}

Sha256::Hex sha256_hex(std::span<const std::uint8_t> bytes) {
  Sha256 sum;
  sum.add(bytes);
  return sum.hex();
}

bool is_sha256_hex(const char* text) {
  for (std::size_t i = 0; i < 64; ++i) {
    if (!is_hex_digit(text[i])) {
      return false;  // a NUL ends it here too
    }
  }
  return text[64] == '\0';
}

bool same_sha256(const Sha256::Hex& hex, const char* expected) {
  if (!is_sha256_hex(expected)) {
    return false;
  }
  for (std::size_t i = 0; i < 64; ++i) {
    // Only `expected` is folded to lower case; `hex` must already be so, as hex() writes it.
    if (hex[i] != lower(expected[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace host
