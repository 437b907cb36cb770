// The 64-bit division helpers that clang calls on a 32-bit target (the
// averaged random numbers divide a 48-bit sum by a count). A divisor that
// fits 32 bits takes two of the 386's divl; a larger one, shift and subtract.
#include <cstdint>

namespace {

struct Quotient {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

Quotient divide_by_32(std::uint64_t dividend, std::uint32_t divisor) {
  const auto high = static_cast<std::uint32_t>(dividend >> 32);
  auto low = static_cast<std::uint32_t>(dividend);
  std::uint32_t quotient_high = 0;
  std::uint32_t remainder = 0;
  asm("divl %[d]" : "=a"(quotient_high), "=d"(remainder) : "a"(high), "d"(0U), [d] "rm"(divisor));
  // remainder < divisor, so the second quotient fits 32 bits.
  asm("divl %[d]" : "+a"(low), "+d"(remainder) : [d] "rm"(divisor));
  return {(std::uint64_t{quotient_high} << 32) | low, remainder};
}

Quotient divide(std::uint64_t dividend, std::uint64_t divisor) {
  if (divisor >> 32 == 0) {
    return divide_by_32(dividend, static_cast<std::uint32_t>(divisor));
  }
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    remainder = (remainder << 1) | ((dividend >> bit) & 1U);
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= std::uint64_t{1} << bit;
    }
  }
  return {quotient, remainder};
}

std::uint64_t magnitude(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return value < 0 ? ~bits + 1 : bits;
}

std::int64_t with_sign(std::uint64_t value, bool negative) {
  return static_cast<std::int64_t>(negative ? ~value + 1 : value);
}

}  // namespace

// The names the compiler calls for a 64-bit division are its runtime's own.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

std::uint64_t __udivdi3(std::uint64_t a, std::uint64_t b) {
  return divide(a, b).quotient;
}

std::uint64_t __umoddi3(std::uint64_t a, std::uint64_t b) {
  return divide(a, b).remainder;
}

// Truncating toward zero; the remainder takes the dividend's sign.
std::int64_t __divdi3(std::int64_t a, std::int64_t b) {
  return with_sign(divide(magnitude(a), magnitude(b)).quotient, (a < 0) != (b < 0));
}

std::int64_t __moddi3(std::int64_t a, std::int64_t b) {
  return with_sign(divide(magnitude(a), magnitude(b)).remainder, a < 0);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
