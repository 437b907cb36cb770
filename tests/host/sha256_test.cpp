/*
 * Checks two SHA-256 implementations, the test support's and the host's, and how the host reads
 * digests written as text. The test support's sum is first held to fixed digests, which lets it
 * stand as the reference for lengths that have no fixed sum here. The host's sum is then taken in
 * one call and piece by piece, through add() and then hex(), and its result is read as a C string.
 */
#include "tests/support/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/sha256.h"

namespace {

std::string hash_of(std::string_view text) {
  return test_support::sha256_hex(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The test support's digest against the standard's published vectors, so the
// golden hashes elsewhere mean what they say.
TEST(Sha256, KnownVectors) {
  EXPECT_EQ(hash_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hash_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hash_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// The editions' own digest (host/sha256.h): the published vectors, the
// million a's, and lengths round the padding's edges fed whole and in
// pieces, against the test support's digest (OpenSSL).
TEST(HostSha256, KnownVectorsAndAMillionAs) {
  const struct {
    std::string text;
    const char* sum;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Traces the length, not the text: a failure in the last case would otherwise print a million
    // characters.
    SCOPED_TRACE(c.text.size());
    const host::Sha256::Hex hex =
        host::sha256_hex({reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()});
    EXPECT_STREQ(hex.data(), c.sum);
  }
}

TEST(HostSha256, PiecesAndPaddingEdgesAgreeWithOpenSsl) {
  std::vector<std::uint8_t> bytes(64768 + 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The low byte of i * 7 repeats every 256 bytes, so i >> 8 shifts each stretch against the one
    // before: byte 0 is 0, byte 256 is 1.
    bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  }
  // Padding takes at least nine bytes, a marker and an eight-byte length: 55 bytes still close in
  // one 64-byte block (55 + 9 = 64), 56 need a second. 119 and 120 are the same edge one block
  // later.
  for (const std::size_t length : {1U, 55U, 56U, 57U, 63U, 64U, 65U, 119U, 120U, 128U, 64768U}) {
    const std::span<const std::uint8_t> whole(bytes.data(), length);
    const std::string expected = test_support::sha256_hex(whole);
    for (const std::size_t piece : {1U, 3U, 63U, 64U, 65U, 4096U}) {
      SCOPED_TRACE(std::to_string(length) + " in pieces of " + std::to_string(piece));
      host::Sha256 sum;
      for (std::size_t at = 0; at < length; at += piece) {
        // The last piece is cut to what is left, so 65 bytes in pieces of 64 go in as 64 and then
        // 1.
        sum.add(whole.subspan(at, std::min(piece, length - at)));
      }
      EXPECT_EQ(std::string(sum.hex().data()), expected);
    }
  }
}

TEST(HostSha256, SumsAreReadInEitherCaseAndOnlyWhole) {
  // The length 3 leaves the literal's terminating zero out of the sum.
  const host::Sha256::Hex abc = host::sha256_hex({reinterpret_cast<const std::uint8_t*>("abc"), 3});
  EXPECT_TRUE(
      host::same_sha256(abc, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  const struct {
    const char* text;
    bool sum;
  } cases[] = {
      {"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", true},
      {"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015a", false},    // 63
      {"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad0", false},  // 65
      {"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ag", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::is_sha256_hex(c.text), c.sum);
    EXPECT_EQ(host::same_sha256(abc, c.text), c.sum);
  }
  // Well formed but for another sum (the first digit differs), so only the comparison itself can
  // refuse it.
  EXPECT_FALSE(
      host::same_sha256(abc, "ca7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

}  // namespace
