// Test support: SHA-256 of a byte range, as a lower-case hex string, so that
// golden pictures and dumps are checked against the hashes `sha256sum` shows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace test_support {

std::string sha256_hex(std::span<const std::uint8_t> bytes);

}  // namespace test_support
