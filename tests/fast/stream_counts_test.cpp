// Where a frame's gradient draws end, from counts of the stream's blocks,
// against the draws one at a time from the same place.
#include "fast/stream_counts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fast/panel.h"

namespace {

constexpr std::uint32_t start = 0x12345678;
constexpr std::uint64_t block = fast::StreamCounts::block_steps;

struct Walk {
  std::uint32_t state = start;
  std::uint64_t position = 0;
  void step() {
    state = state * 129 + 0x361962E9;
    ++position;
  }
  // On to the count-th state below the top.
  fast::Found draws(std::size_t count) {
    for (std::size_t n = 0; n < count;) {
      step();
      n += state < fast::gradient_top ? 1 : 0;
    }
    return {state, position};
  }
};

std::vector<const fast::StateSkips*> skip_sets() {
  std::vector<const fast::StateSkips*> all{&fast::plain_state_skips()};
  if (fast::avx2_state_skips() != nullptr) {
    all.push_back(fast::avx2_state_skips());
  }
  return all;
}

void expect_found(fast::StreamCounts& counts, const Walk& from, std::size_t count,
                  const char* what) {
  Walk walk = from;
  const fast::Found expected = walk.draws(count);
  const fast::Found found = counts.find(from.position, from.state, count);
  EXPECT_EQ(found.state, expected.state) << what << " from " << from.position << " count " << count;
  EXPECT_EQ(found.position, expected.position)
      << what << " from " << from.position << " count " << count;
}

// Frames one after another, from a start in mid-block, on a block's first
// step and on its last; with the counts worked out ahead, and without.
TEST(StreamCounts, FramesEndWhereTheirDrawsOneAtATimeEnd) {
  for (const fast::StateSkips* s : skip_sets()) {
    for (const bool ahead : {false, true}) {
      for (const std::uint64_t offset :
           {std::uint64_t{0}, block - 1, block, 517 * std::uint64_t{1}}) {
        SCOPED_TRACE(testing::Message()
                     << s->name << (ahead ? " ahead" : " not ahead") << " offset " << offset);
        auto counts = std::make_unique<fast::StreamCounts>();
        counts->start_at(start, fast::gradient_top, *s);
        Walk walk;
        while (walk.position < offset) {
          walk.step();
        }
        for (int frame = 0; frame < 12; ++frame) {
          if (ahead) {
            counts->count_ahead(walk.position, 40);
          }
          expect_found(*counts, walk, fast::gradient_draws, "frame");
          walk.draws(fast::gradient_draws);
          // The heat field's draws after it, one at a time.
          for (int i = 0; i < 252; ++i) {
            walk.step();
          }
        }
      }
    }
  }
}

// Counts that end on a block's last state, on the next block's first, and
// short ones that stay in the block they start in.
TEST(StreamCounts, EndsOnBlockEdgesAndWithinTheFirstBlock) {
  for (const fast::StateSkips* s : skip_sets()) {
    auto counts = std::make_unique<fast::StreamCounts>();
    counts->start_at(start, fast::gradient_top, *s);
    Walk from;
    for (int i = 0; i < 300; ++i) {
      from.step();
    }
    // Accepted states from here to the end of the block five blocks on.
    Walk walk = from;
    std::size_t to_edge = 0;
    while (walk.position < 6 * block) {
      walk.step();
      to_edge += walk.state < fast::gradient_top ? 1 : 0;
    }
    counts->count_ahead(0, 10);
    for (const std::size_t count :
         {to_edge - 1, to_edge, to_edge + 1, std::size_t{1}, std::size_t{2}, std::size_t{500}}) {
      expect_found(*counts, from, count, s->name);
    }
  }
}

// Started again from another state, the counts of the stream before are
// gone: they would be another stream's.
TEST(StreamCounts, StartedAgainCountsOnlyTheNewStream) {
  auto counts = std::make_unique<fast::StreamCounts>();
  counts->start_at(start, fast::gradient_top, fast::chosen_state_skips());
  counts->count_ahead(0, 1000);
  expect_found(*counts, Walk{}, fast::gradient_draws, "first");
  Walk again;
  again.state = 0xCAFEF00D;
  counts->start_at(again.state, fast::gradient_top, fast::chosen_state_skips());
  expect_found(*counts, again, fast::gradient_draws, "again");
}

}  // namespace
