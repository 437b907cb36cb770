/*
 * Hashes a byte range with OpenSSL and spells the digest as two hex digits a byte.
 */
#include "tests/support/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

namespace test_support {

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    // This text can never equal a real hash, so a comparison fails visibly.
    return "(no digest)";
  }
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

}  // namespace test_support
