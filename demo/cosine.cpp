#include "demo/cosine.h"

#include <cmath>
#include <cstdint>

// Double-double arithmetic needs every product and sum rounded on its own:
// demo/CMakeLists.txt builds this file with -ffp-contract=off, so that no
// compiler fuses a multiply and an add.

namespace demo {

namespace {

// A value as the unevaluated sum hi + lo, |lo| at most half an ulp of hi:
// about 106 bits.
struct Wide {
  double hi;
  double lo;
};

Wide two_sum(double a, double b) {
  const double s = a + b;
  const double v = s - a;
  return {s, (a - (s - v)) + (b - v)};
}

Wide quick_two_sum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

// Splits a into two halves of 26 bits each, so their products are exact.
Wide split(double a) {
  constexpr double splitter = 134217729.0;  // 2^27 + 1
  const double t = splitter * a;
  const double hi = t - (t - a);
  return {hi, a - hi};
}

Wide two_product(double a, double b) {
  const double p = a * b;
  const Wide x = split(a);
  const Wide y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Wide add(Wide a, Wide b) {
  Wide s = two_sum(a.hi, b.hi);
  const Wide t = two_sum(a.lo, b.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}

Wide multiply(Wide a, Wide b) {
  Wide p = two_product(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return quick_two_sum(p.hi, p.lo);
}

// a / d for a whole number d of at most 26 bits.
Wide divide(Wide a, double d) {
  const double q1 = a.hi / d;
  const Wide p = two_product(q1, d);
  Wide r = two_sum(a.hi, -p.hi);
  r.lo -= p.lo;
  r.lo += a.lo;
  const double q2 = (r.hi + r.lo) / d;
  return quick_two_sum(q1, q2);
}

// pi / 2 in four parts; the first three have 33 bits, so that n times each
// is exact for every n below 2^20.
constexpr double half_pi_1 = 0x1.921fb544p+0;
constexpr double half_pi_2 = 0x1.0b4611a6p-34;
constexpr double half_pi_3 = 0x1.3198a2ep-69;
constexpr double half_pi_4 = 0x1.b839a252049c1p-104;
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr double largest_argument = 1048576.0;  // 2^20

// sum of (-1)^k r^(2k+first) / (2k+first)! for |r| <= pi/4, to 2^-106.
Wide series(Wide r, int first) {
  const Wide r2 = multiply(r, r);
  Wide term = first == 0 ? Wide{1.0, 0.0} : r;
  Wide sum = term;
  for (int n = first + 2; n <= first + 30; n += 2) {
    term = multiply(term, r2);
    term = divide(term, static_cast<double>((n - 1) * n));
    term = {-term.hi, -term.lo};
    sum = add(sum, term);
  }
  return sum;
}

}  // namespace

double correctly_rounded_cos(double x) {
  if (x < 0) {
    x = -x;
  }
  if (!(x < largest_argument)) {
    return std::cos(x);  // beyond the clock's reach: the library's own
  }
  // x = n pi/2 + r with |r| <= pi/4; x - n * half_pi_1 is exact (the two
  // are within a factor of two of each other, or n is 0).
  // x >= 0 here, so adding a half and truncating rounds to nearest.
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  const auto n = static_cast<std::int32_t>(x * two_over_pi + 0.5);
  const double m = n;
  Wide r = two_sum(x - m * half_pi_1, -(m * half_pi_2));
  r = add(r, {-(m * half_pi_3), -(m * half_pi_4)});
  switch (n & 3) {
    case 0: return series(r, 0).hi;
    case 1: return -series(r, 1).hi;
    case 2: return -series(r, 0).hi;
    default: return series(r, 1).hi;
  }
}

}  // namespace demo
