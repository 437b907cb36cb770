// Checks that the frame parameters do not depend on the C library's cosine.
//
// The frame clock starts at a 32-bit value / 65536 rounded to single
// precision and moves on by 1.0 a frame, so it takes only values of a set
// that this program walks whole (a superset of it: below 256 every multiple
// of 2^-16, from 256 to 2^24 every float). For each clock it computes the
// sixteen parameters:
//
//   plain      truncations of the C library's cosine, with no guard
//   guarded    compute_frame_params (the guard and the correctly rounded
//              cosine where a value is within reach of a whole number)
//   +-1 ulp    guarded, the cosine moved one unit in the last place up/down
//   +-2e-14    guarded, the cosine moved by 2e-14 up/down (the 387's fcos
//              errs by less for the clock's largest arguments)
//
// and counts where they differ from `plain`, and how often the guard takes
// the correctly rounded cosine. Every count of differences should be 0.
//
//   frame_clock_margin [threads]
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "demo/cosine.h"
#include "demo/frame_params.h"

using toolkit::Rgb6;

namespace {

struct Wave {
  double k;
  double base;
  double amplitude;
};

// In the order of the frame parameters.
constexpr Wave waves[16] = {{53, 31, 31}, {43, 31, 31}, {73, 31, 31},   {71, 31, 31},
                            {83, 31, 31}, {61, 31, 31}, {89, 31, 31},   {59, 31, 31},
                            {97, 31, 31}, {67, 31, 31}, {79, 31, 31},   {47, 31, 31},
                            {55, 64, 50}, {91, 64, 50}, {94, 128, 127}, {113, 68, 67}};

double up_ulp(double x) {
  return std::nextafter(std::cos(x), 2.0);
}
double down_ulp(double x) {
  return std::nextafter(std::cos(x), -2.0);
}
double up_fcos(double x) {
  return std::cos(x) + 2e-14;
}
double down_fcos(double x) {
  return std::cos(x) - 2e-14;
}

// The parameters from the library's cosine alone, unordered band limits.
void plain(float t, int out[16]) {
  for (int i = 0; i < 16; ++i) {
    const Wave& w = waves[i];
    out[i] = static_cast<int>(w.base - w.amplitude * std::cos(double{t} / w.k));
  }
}

void flatten(const demo::FrameParams& p, int out[16]) {
  const Rgb6 corners[4] = {p.top_left, p.top_right, p.bottom_left, p.bottom_right};
  for (int c = 0; c < 4; ++c) {
    out[3 * c] = corners[c].red;
    out[3 * c + 1] = corners[c].green;
    out[3 * c + 2] = corners[c].blue;
  }
  out[12] = p.band_low;
  out[13] = p.band_high;
  out[14] = p.blur_x;
  out[15] = p.blur_y;
}

bool same(float t, const int expected[16], demo::Cosine cosine) {
  int got[16];
  flatten(demo::compute_frame_params_with(t, cosine), got);
  return std::memcmp(expected, got, sizeof got) == 0;
}

// Within reach of a whole number under the library's cosine: where the guard
// takes the correctly rounded one.
int within_reach(float t) {
  int n = 0;
  for (const Wave& w : waves) {
    const double v = w.base - w.amplitude * std::cos(double{t} / w.k);
    n += std::fabs(v - std::round(v)) < 1e-11 ? 1 : 0;
  }
  return n;
}

struct Counts {
  std::atomic<std::uint64_t> clocks{0}, reach{0}, guarded{0}, up{0}, down{0}, fup{0}, fdown{0},
      exact{0};
};

void walk(std::uint32_t first, std::uint32_t stride, Counts& counts) {
  std::uint32_t last = 0;
  const float top = 16777216.0F;
  std::memcpy(&last, &top, sizeof last);
  std::uint64_t clocks = 0, reach = 0, guarded = 0, up = 0, down = 0, fup = 0, fdown = 0, exact = 0;
  for (std::uint32_t bits = first; bits <= last; bits += stride) {
    float t = 0;
    std::memcpy(&t, &bits, sizeof t);
    if (t < 256.0F) {
      const double scaled = double{t} * 65536.0;
      if (scaled != std::floor(scaled)) {
        continue;
      }
    }
    ++clocks;
    int expected[16];
    plain(t, expected);
    if (expected[12] > expected[13]) {
      std::swap(expected[12], expected[13]);
    }
    guarded += same(t, expected, [](double x) { return std::cos(x); }) ? 0U : 1U;
    up += same(t, expected, up_ulp) ? 0U : 1U;
    down += same(t, expected, down_ulp) ? 0U : 1U;
    fup += same(t, expected, up_fcos) ? 0U : 1U;
    fdown += same(t, expected, down_fcos) ? 0U : 1U;
    const int r = within_reach(t);
    reach += static_cast<std::uint64_t>(r);
    if (r > 0) {
      exact += same(t, expected, demo::correctly_rounded_cos) ? 0U : 1U;
    }
  }
  counts.clocks += clocks;
  counts.reach += reach;
  counts.guarded += guarded;
  counts.up += up;
  counts.down += down;
  counts.fup += fup;
  counts.fdown += fdown;
  counts.exact += exact;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads =
      argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
  Counts counts;
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) {
    workers.emplace_back(walk, i, threads, std::ref(counts));
  }
  for (std::thread& w : workers) {
    w.join();
  }
  std::printf("clocks walked                          %llu\n",
              static_cast<unsigned long long>(counts.clocks.load()));
  std::printf("values within reach (correctly rounded) %llu\n",
              static_cast<unsigned long long>(counts.reach.load()));
  const struct {
    const char* name;
    std::uint64_t n;
  } rows[] = {{"guarded", counts.guarded},     {"cosine +1 ulp", counts.up},
              {"cosine -1 ulp", counts.down},  {"cosine +2e-14", counts.fup},
              {"cosine -2e-14", counts.fdown}, {"correctly rounded", counts.exact}};
  bool ok = true;
  for (const auto& row : rows) {
    std::printf("clocks differing from plain, %-18s %llu\n", row.name,
                static_cast<unsigned long long>(row.n));
    ok = ok && row.n == 0;
  }
  return ok ? 0 : 1;
}
