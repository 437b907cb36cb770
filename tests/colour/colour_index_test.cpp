#include "colour/colour_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <span>
#include <vector>

#include "colour/nearest_colour.h"
#include "tests/colour/colour_fixtures.h"
#include "tests/support/fresh_machine.h"
#include "tests/support/sha256.h"
#include "toolkit/vga.h"

using toolkit::palette_bytes;
using toolkit::palette_entries;
using toolkit::Rgb6;

namespace {

using colour_test::candidates;
using colour_test::IndexBuffers;
using colour_test::Palette;
using colour_test::sorted_base_palette;
using colour_test::sorted_base_palette_sha256;

// Calls fn(r, g, b) for every colour of the 6-bit cube.
template <typename Fn>
void for_each_colour(Fn fn) {
  for (unsigned r = 0; r < 64; ++r) {
    for (unsigned g = 0; g < 64; ++g) {
      for (unsigned b = 0; b < 64; ++b) {
        fn(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
           static_cast<std::uint8_t>(b));
      }
    }
  }
}

// Hit counts of bucket n's 64 sample points, by colour number, from the
// exhaustive search.
std::array<int, palette_entries> sample_hits(const Palette& p, std::uint16_t n) {
  std::array<int, palette_entries> hits{};
  const unsigned r0 = 8U * (n >> 6U);
  const unsigned g0 = 8U * ((n >> 3U) & 7U);
  const unsigned b0 = 8U * (n & 7U);
  for (unsigned dr = 0; dr < 8; dr += 2) {
    for (unsigned dg = 0; dg < 8; dg += 2) {
      for (unsigned db = 0; db < 8; db += 2) {
        ++hits[colour::nearest_colour_exhaustive(p.data(), static_cast<std::uint8_t>(r0 + dr),
                                                 static_cast<std::uint8_t>(g0 + dg),
                                                 static_cast<std::uint8_t>(b0 + db))];
      }
    }
  }
  return hits;
}

// The first candidate of the list at the smallest distance: what the
// bucketed lookup is defined to return.
std::uint8_t best_candidate(const Palette& p, std::span<const std::uint8_t> list, std::uint8_t r,
                            std::uint8_t g, std::uint8_t b) {
  std::uint8_t best = list[0];
  std::int32_t best_distance = colour::colour_distance(r, g, b, p[best]);
  for (const std::uint8_t c : list) {
    const std::int32_t d = colour::colour_distance(r, g, b, p[c]);
    if (d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  return best;
}

class ColourIndexTest : public ::testing::Test {
 protected:
  test_support::FreshMachine machine_;
  void SetUp() override { toolkit::set_video_mode(1); }
};

TEST(BucketOf, PutsRedGreenBlueIntoThreeBitFields) {
  const struct {
    std::uint8_t r, g, b;
    std::uint16_t expected;
  } cases[] = {
      {0, 0, 0, 0},
      {7, 7, 7, 0},
      {8, 0, 0, 64},
      {0, 8, 0, 8},
      {0, 0, 8, 1},
      {63, 63, 63, 511},
      {24, 40, 56, 239},
      // Only bits 3..5 of red and green count; blue is shifted unmasked, so a
      // blue of 64 or more adds into the green field.
      {64, 0, 0, 0},
      {0, 64, 0, 0},
      {0, 0, 64, 8},
      {0, 0, 255, 31},
      {255, 255, 255, 511},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour::bucket_of(c.r, c.g, c.b), c.expected)
        << int{c.r} << ", " << int{c.g} << ", " << int{c.b};
  }
}

TEST(CompareHitCounts, OrdersByHitsLargestFirstIgnoringTheColour) {
  const auto word = [](unsigned colour, unsigned hits) {
    return static_cast<std::uint16_t>(colour << 8 | hits);
  };
  const struct {
    std::uint16_t a, b;
    int expected;
  } cases[] = {
      {word(5, 3), word(9, 7), 4},
      {word(9, 7), word(5, 3), -4},
      {word(255, 1), word(0, 1), 0},
      {word(0, 64), word(200, 0), -64},
      // Counts are unsigned bytes: 200 is more than 10, not -56.
      {word(1, 200), word(2, 10), -190},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour::compare_hit_counts(&c.a, &c.b), c.expected) << std::hex << c.a << " " << c.b;
  }
}

TEST_F(ColourIndexTest, TheTestPaletteIsTheProgramsPalette) {
  const Palette p = sorted_base_palette();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(p.data());
  EXPECT_EQ(test_support::sha256_hex({bytes, palette_bytes}), sorted_base_palette_sha256);
}

// Each bucket lists exactly the colours that won one of its 64 sample
// points, most hits first, and the running ends add up. Equal counts keep
// colour-number order, since the sort is stable.
TEST_F(ColourIndexTest, BaseIndexListsEachBucketsSampleWinnersMostHitFirst) {
  IndexBuffers buffers;
  const Palette p = sorted_base_palette();
  colour::build_colour_index(p.data());

  std::size_t largest = 0;
  for (std::uint16_t n = 0; n < colour::bucket_count; ++n) {
    SCOPED_TRACE(testing::Message() << "bucket " << n);
    const auto hits = sample_hits(p, n);
    std::vector<std::uint8_t> expected;
    for (int count = 64; count > 0; --count) {
      for (unsigned c = 0; c < palette_entries; ++c) {
        if (hits[c] == count) {
          expected.push_back(static_cast<std::uint8_t>(c));
        }
      }
    }
    const auto list = candidates(n);
    ASSERT_GE(list.size(), 1U);
    ASSERT_LE(list.size(), 64U);
    ASSERT_EQ(std::vector<std::uint8_t>(list.begin(), list.end()), expected);
    largest = std::max(largest, list.size());
    if (n > 0) {
      ASSERT_LT(colour::BucketEnds[n - 1], colour::BucketEnds[n]);
    }
  }
  // Within the bounds that hold for any order the palette's sort could
  // leave (2105 and 14), and exactly what this palette's order gives.
  EXPECT_EQ(colour::BucketEnds[colour::bucket_count - 1], 1663U);
  EXPECT_EQ(largest, 8U);
}

// A few buckets' lists, as colours in list order. Bucket 0 (levels 0..7):
// the six dark entries, black and the grey (8, 8, 8); the grey buckets only
// the greys around them; bucket 239 (24..31, 40..47, 56..63) the colour at
// its corner, then two lighter blues.
TEST_F(ColourIndexTest, BaseIndexHoldsTheseCandidates) {
  IndexBuffers buffers;
  const Palette p = sorted_base_palette();
  colour::build_colour_index(p.data());
  const struct {
    std::uint16_t bucket;
    std::vector<Rgb6> colours;
  } cases[] = {
      {0, {{4, 4, 0}, {0, 4, 4}, {0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 4, 0}, {0, 0, 4}, {8, 8, 8}}},
      {73, {{8, 8, 8}, {16, 16, 16}}},
      {239, {{24, 40, 56}, {32, 48, 63}, {16, 48, 63}}},
      {292, {{32, 32, 32}, {40, 40, 40}}},
      {511, {{56, 56, 56}, {63, 63, 63}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bucket " << c.bucket);
    const auto list = candidates(c.bucket);
    ASSERT_EQ(list.size(), c.colours.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(p[list[i]].red, c.colours[i].red) << i;
      EXPECT_EQ(p[list[i]].green, c.colours[i].green) << i;
      EXPECT_EQ(p[list[i]].blue, c.colours[i].blue) << i;
    }
  }
}

TEST_F(ColourIndexTest, ProgressStripShowsTheLastSampleOfEveryOddBucket) {
  IndexBuffers buffers;
  const Palette p = sorted_base_palette();
  // Row 0 beyond the strip, and row 1, must stay as they were.
  toolkit::put_pixel(256, 0, 77);
  toolkit::put_pixel(319, 0, 77);
  toolkit::put_pixel(0, 1, 77);
  colour::build_colour_index(p.data());

  for (int x = 0; x < 256; ++x) {
    const int i = x / 32;
    const int j = (x / 4) % 8;
    const int k = 2 * (x % 4) + 1;
    const auto expected = colour::nearest_colour_exhaustive(
        p.data(), static_cast<std::uint8_t>(8 * i + 6), static_cast<std::uint8_t>(8 * j + 6),
        static_cast<std::uint8_t>(8 * k + 6));
    EXPECT_EQ(toolkit::get_pixel(x, 0), expected) << "x = " << x;
  }
  EXPECT_EQ(toolkit::get_pixel(0, 0), colour::nearest_colour_exhaustive(p.data(), 6, 6, 14));
  EXPECT_EQ(toolkit::get_pixel(255, 0), colour::nearest_colour_exhaustive(p.data(), 62, 62, 62));
  EXPECT_EQ(toolkit::get_pixel(256, 0), 77);
  EXPECT_EQ(toolkit::get_pixel(319, 0), 77);
  EXPECT_EQ(toolkit::get_pixel(0, 1), 77);
}

// Over the whole 6-bit cube: the bucketed lookup is the first nearest of its
// bucket's candidates, the same colour as the exhaustive search whenever
// that one is a candidate (unless an equally near candidate has more hits:
// the list order breaks that tie, the colour number breaks the exhaustive
// search's), and the fast lookup is the first candidate.
TEST_F(ColourIndexTest, LookupsOverTheWholeCube) {
  IndexBuffers buffers;
  const Palette p = sorted_base_palette();
  colour::build_colour_index(p.data());

  int failures = 0;
  int winner_listed = 0;
  int winner_not_listed = 0;
  int tied_earlier = 0;
  for_each_colour([&](std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
    const auto list = candidates(colour::bucket_of(r8, g8, b8));
    const std::uint8_t bucketed = colour::nearest_colour_bucketed(p.data(), r8, g8, b8);
    const std::uint8_t fast = colour::nearest_colour_fast(p.data(), r8, g8, b8);
    const std::uint8_t exhaustive = colour::nearest_colour_exhaustive(p.data(), r8, g8, b8);
    const auto where = std::find(list.begin(), list.end(), exhaustive);
    const bool listed = where != list.end();
    ++(listed ? winner_listed : winner_not_listed);
    // The one departure allowed: a candidate as near as the exhaustive
    // winner but earlier in the list (more hits) comes first.
    const bool tie_first = listed && bucketed != exhaustive &&
                           std::find(list.begin(), where, bucketed) != where &&
                           colour::colour_distance(r8, g8, b8, p[bucketed]) ==
                               colour::colour_distance(r8, g8, b8, p[exhaustive]);
    tied_earlier += tie_first ? 1 : 0;
    const bool ok = bucketed == best_candidate(p, list, r8, g8, b8) && fast == list[0] &&
                    (!listed || bucketed == exhaustive || tie_first);
    if (!ok && ++failures <= 5) {
      ADD_FAILURE() << "(" << int{r8} << ", " << int{g8} << ", " << int{b8} << "): bucketed "
                    << int{bucketed} << ", fast " << int{fast} << ", exhaustive "
                    << int{exhaustive};
    }
  });
  EXPECT_EQ(failures, 0);
  // Both kinds of colour occur, so both halves of the check are exercised.
  EXPECT_GT(winner_listed, 0);
  EXPECT_GT(winner_not_listed, 0);
  std::cout << "exhaustive winner listed for " << winner_listed << " colours, not for "
            << winner_not_listed << "; an equally near candidate earlier in the list for "
            << tied_earlier << "\n";
}

// Only the low 8 bits of each component count, and the unmasked blue spills
// into the green field: (0, 0, 64) looks in the bucket of (0, 8, 0).
TEST_F(ColourIndexTest, ComponentsAbove63LookInTheBucketTheyMapTo) {
  IndexBuffers buffers;
  const Palette p = sorted_base_palette();
  colour::build_colour_index(p.data());
  const struct {
    Rgb6 wide;
    std::uint16_t bucket;
  } cases[] = {{{0, 0, 64}, 8}, {{64, 0, 0}, 0}, {{255, 255, 255}, 511}, {{100, 3, 200}, 281}};
  for (const auto& c : cases) {
    ASSERT_EQ(colour::bucket_of(c.wide.red, c.wide.green, c.wide.blue), c.bucket);
    const auto list = candidates(c.bucket);
    EXPECT_EQ(colour::nearest_colour_fast(p.data(), c.wide.red, c.wide.green, c.wide.blue),
              list[0]);
    EXPECT_EQ(colour::nearest_colour_bucketed(p.data(), c.wide.red, c.wide.green, c.wide.blue),
              best_candidate(p, list, c.wide.red, c.wide.green, c.wide.blue));
  }
}

// Entry 10 = (6, 6, 6) is nearer than entry 20 = (7, 7, 7) to every sample
// point of bucket 0 (all levels 0..6), so bucket 0 has the one candidate 10,
// and both lookups give it for every colour of the bucket, (7, 7, 7) too,
// although the exhaustive search finds 20 there.
TEST_F(ColourIndexTest, BucketWonByOneColourHasOneCandidate) {
  IndexBuffers buffers;
  Palette p{};
  p.fill({63, 63, 63});
  p[10] = {6, 6, 6};
  p[20] = {7, 7, 7};
  colour::build_colour_index(p.data());

  ASSERT_EQ(colour::BucketEnds[0], 1);
  EXPECT_EQ(colour::BucketList[0], 10);
  for (std::uint8_t r = 0; r < 8; ++r) {
    for (std::uint8_t g = 0; g < 8; ++g) {
      for (std::uint8_t b = 0; b < 8; ++b) {
        ASSERT_EQ(colour::nearest_colour_bucketed(p.data(), r, g, b), 10);
        ASSERT_EQ(colour::nearest_colour_fast(p.data(), r, g, b), 10);
      }
    }
  }
  EXPECT_EQ(colour::nearest_colour_exhaustive(p.data(), 7, 7, 7), 20);
}

// Bucket 0 shared by entry 40 = (0, 0, 0) and entry 30 = (7, 7, 7). Per
// level, (7, 7, 7) is nearer only at 4 and 6, and only where the weighted
// sum favours it: 40 wins more samples (at least 32). A colour held by the
// less frequent candidate comes back from the bucketed lookup (distance 0),
// while the fast lookup gives the most-hit one.
TEST_F(ColourIndexTest, ExactColourOfALesserCandidateOnlyTheBucketedLookupFinds) {
  IndexBuffers buffers;
  Palette p{};
  p.fill({63, 63, 63});
  p[40] = {0, 0, 0};
  p[30] = {7, 7, 7};
  colour::build_colour_index(p.data());

  const auto list = candidates(0);
  ASSERT_EQ(std::vector<std::uint8_t>(list.begin(), list.end()),
            (std::vector<std::uint8_t>{40, 30}));
  EXPECT_EQ(colour::nearest_colour_bucketed(p.data(), 7, 7, 7), 30);
  EXPECT_EQ(colour::nearest_colour_fast(p.data(), 7, 7, 7), 40);
  EXPECT_EQ(colour::nearest_colour_bucketed(p.data(), 0, 0, 0), 40);
  EXPECT_EQ(colour::nearest_colour_fast(p.data(), 0, 0, 0), 40);
}

// Room for 600 candidates where the base palette wants some 2000: nothing
// lands past the capacity, every bucket keeps its most-hit candidate first,
// and every lookup still answers with one of its bucket's candidates.
TEST_F(ColourIndexTest, BuildWithinACapacityNeverWritesPastIt) {
  constexpr std::size_t capacity = 600;
  IndexBuffers buffers(capacity, 1024);
  const Palette p = sorted_base_palette();
  colour::build_colour_index_within(p.data(), capacity);

  EXPECT_TRUE(buffers.guard_intact());
  EXPECT_LE(colour::BucketEnds[colour::bucket_count - 1], capacity);
  for (std::uint16_t n = 0; n < colour::bucket_count; ++n) {
    SCOPED_TRACE(testing::Message() << "bucket " << n);
    const auto list = candidates(n);
    ASSERT_GE(list.size(), 1U);
    const auto hits = sample_hits(p, n);
    const int most = *std::max_element(hits.begin(), hits.end());
    ASSERT_EQ(hits[list[0]], most);
    for (const std::uint8_t c : list) {
      ASSERT_GT(hits[c], 0) << int{c};
    }
  }
  int failures = 0;
  for_each_colour([&](std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
    const auto list = candidates(colour::bucket_of(r8, g8, b8));
    const std::uint8_t bucketed = colour::nearest_colour_bucketed(p.data(), r8, g8, b8);
    const bool ok = std::find(list.begin(), list.end(), bucketed) != list.end() &&
                    colour::nearest_colour_fast(p.data(), r8, g8, b8) == list[0];
    if (!ok && ++failures <= 5) {
      ADD_FAILURE() << "(" << int{r8} << ", " << int{g8} << ", " << int{b8} << ")";
    }
  });
  EXPECT_EQ(failures, 0);
}

// A capacity that is exactly what the palette needs changes nothing.
TEST_F(ColourIndexTest, BuildWithinTheNeededCapacityIsTheFullBuild) {
  const Palette p = sorted_base_palette();
  std::vector<std::uint8_t> full_list;
  std::vector<std::uint16_t> full_ends;
  std::size_t total = 0;
  {
    IndexBuffers buffers;
    colour::build_colour_index(p.data());
    total = colour::BucketEnds[colour::bucket_count - 1];
    full_list.assign(colour::BucketList, colour::BucketList + total);
    full_ends.assign(colour::BucketEnds, colour::BucketEnds + colour::bucket_count);
  }
  IndexBuffers buffers(total, 64);
  colour::build_colour_index_within(p.data(), total);
  EXPECT_TRUE(buffers.guard_intact());
  EXPECT_TRUE(std::equal(full_list.begin(), full_list.end(), colour::BucketList));
  EXPECT_TRUE(std::equal(full_ends.begin(), full_ends.end(), colour::BucketEnds));
}

}  // namespace
